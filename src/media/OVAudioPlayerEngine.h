#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "media/IAudioPlayer.h"

namespace engine {
class AudioClip;
}

namespace Orvo {

// The audio player on the engine's own audio sources: sounds play one-shot on one shared
// source, music on one source per music player number, all on the player's scene object. It
// keeps no table of sounds or tracks: every play asks for the clip by name (ClipFor). Attached
// in place of the phone player; the sound manager never creates it. Main thread only.
class OVAudioPlayerEngine : public IAudioPlayer {
 public:
  void Init() override;
  void PreLoadSounds(const std::vector<std::string>& names, int maxCount) override;
  void PlaySound(const std::string& name, bool loop) override;

  void Play(const std::string& name, bool loop, int playerId) override;
  void Stop(int playerId) override;
  void Pause(int playerId) override;
  void Resume(int playerId) override;
  void PauseAll() override;
  void ResumeAll() override;
  void SetVolume(int playerId, float volume) override;
  int GetCurrentPosition(int playerId) override;
  int GetDuration(const std::string& name) override;
  bool IsLoop(int playerId) override;
  bool IsPlaying(int playerId) override;
  void SeekTo(int playerId, int msec) override;
  void SetLoop(int playerId, bool loop) override;

  // Adds a music source (loop on) under `id`.
  engine::AudioSource* CreateMusicSource(int id);
  // The source under `id`, created first when `autoCreate`; otherwise null when there is none.
  engine::AudioSource* GetMusicSource(int id, bool autoCreate);

  // The clip of a name: the resource manager's LoadAudio first; when it gives none, the file of
  // that name in the writable folder, else in the packaged assets (the streaming-assets folder),
  // read once and kept by the clip cache. Null when neither has it (logged once per name).
  static engine::AudioClip* ClipFor(const std::string& name);

  engine::Ref<engine::AudioSource> soundSource;
  std::map<int, engine::Ref<engine::AudioSource>> musicSourceDic;
};

}  // namespace Orvo
