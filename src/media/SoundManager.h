#pragma once
#include "core/MonoSingleton.h"
#include "media/IAudioPlayer.h"

namespace Orvo {

// Creates the audio player scripts use and hands it out. On every platform it is the phone
// package's player (OVAudioPlayerAndroid), which the desktop runs on its own implementation of
// that package, so a game sounds on the desktop as it does on the phone. Not started by the
// boot: it comes into being at the first read of Instance. Main thread only.
class SoundManager : public MonoSingleton<SoundManager> {
 public:
  // Makes the scene object "Audio" under the manager's own object, attaches the player and
  // initialises it.
  void initAudioSource();
  // The player; owned by the "Audio" scene object.
  IAudioPlayer* GetAudioPlayer() const { return audioPlayer.Get(); }
  // Releases what the player holds; the player stays in place.
  void Dispose() override;

 protected:
  void Init() override { initAudioSource(); }

 private:
  engine::Ref<IAudioPlayer> audioPlayer;
};

}  // namespace Orvo
