#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/android/MusicPlayers.h"
#include "engine/android/SoundPool.h"
#include "media/IAudioPlayer.h"

namespace Orvo {

enum class MusicPlayerState { None = 0, Loading = 1, Playing = 2 };

// One numbered music player: the track it plays or loads, and its state.
struct VirtualMusicPlayer {
  std::string musicName;
  int musicId = -1;
  MusicPlayerState playState = MusicPlayerState::None;
  void reset() {
    playState = MusicPlayerState::None;
    musicId = -1;
    musicName.clear();
  }
};

// The audio player on the phone's native audio package (engine/android: the sound pool and
// the media players). It maps script names and music player numbers to the package's ids and
// runs each music player's small state machine. The package reports finished loads on the main
// thread in a later frame, so a load's key is always recorded before its report arrives.
// Main thread only.
class OVAudioPlayerAndroid : public IAudioPlayer {
 public:
  void PreLoadSounds(const std::vector<std::string>& names, int maxCount) override;
  void UnloadSound(const std::string& name) override;
  void PlaySound(const std::string& name, bool loop) override;
  void StopSound(const std::string& name) override;
  void PauseSound(const std::string& name) override;
  void PauseAllSounds() override;
  void ResumeSound(const std::string& name) override;
  void ResumeAllSounds() override;
  void SetSoundLoop(const std::string& name, bool loop) override;
  void SetSoundPriority(const std::string& name, int priority) override;
  void SetSoundRate(const std::string& name, float rate) override;
  void SetSoundVolume(const std::string& name, float volume) override;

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
  void Release(const std::string& name) override;
  void Release(const std::vector<std::string>& names) override;
  void SeekTo(int playerId, int msec) override;
  void SetLoop(int playerId, bool loop) override;
  void Dispose() override;

  // The music player of that number (created in state None when `autoCreate`), or null. A
  // Playing record whose track the package says is not playing is reset first.
  VirtualMusicPlayer* GetMusicPlayer(int id, bool autoCreate);

  std::map<std::string, int> soundFileIdsDic;
  std::map<std::string, int> soundsDic;
  std::map<std::string, int> musicsDic;
  std::map<int, VirtualMusicPlayer> musicSourceDic;
  std::map<std::string, std::string> loadingProcessDic;

 protected:
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  // The file the package is given for a name, and whether it is in the persistent folder.
  static std::pair<std::string, bool> PackageFile(const std::string& name);
  void OnSoundLoaded(int fileId);
  void OnMusicLoaded(int musicId, int playerId, bool loop);
  void PlayByMusicId(int musicId, bool loop);
  void StopByMusicId(int musicId);
  engine::MusicPlayers& Music();
  const int* SoundStream(const std::string& name) const;

  std::unique_ptr<engine::SoundPool> pool_;
  std::unique_ptr<engine::MusicPlayers> music_;
};

}  // namespace Orvo
