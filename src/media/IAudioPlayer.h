#pragma once
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"

namespace Orvo {

// The player scripts play all sound through: a component with a sound family (short effects
// addressed by file name, pre-loaded before they play) and a music family (tracks on numbered
// music players, created by the first Play naming their number). Times cross in whole
// milliseconds. Every operation here does nothing; GetCurrentPosition and GetDuration give 0,
// IsLoop and IsPlaying false. Main thread only.
class IAudioPlayer : public engine::Behaviour {
 public:
  virtual void Init() {}
  virtual void Dispose() {}
  virtual void PreLoadSounds(const std::vector<std::string>& /*names*/, int /*maxCount*/) {}
  virtual void UnloadSound(const std::string& /*name*/) {}
  virtual void PlaySound(const std::string& /*name*/, bool /*loop*/) {}
  virtual void StopSound(const std::string& /*name*/) {}
  virtual void PauseSound(const std::string& /*name*/) {}
  virtual void PauseAllSounds() {}
  virtual void ResumeSound(const std::string& /*name*/) {}
  virtual void ResumeAllSounds() {}
  virtual void SetSoundLoop(const std::string& /*name*/, bool /*loop*/) {}
  virtual void SetSoundPriority(const std::string& /*name*/, int /*priority*/) {}
  virtual void SetSoundRate(const std::string& /*name*/, float /*rate*/) {}
  virtual void SetSoundVolume(const std::string& /*name*/, float /*volume*/) {}
  virtual void Play(const std::string& /*name*/, bool /*loop*/, int /*playerId*/) {}
  virtual void Stop(int /*playerId*/) {}
  virtual void Pause(int /*playerId*/) {}
  virtual void Resume(int /*playerId*/) {}
  virtual void PauseAll() {}
  virtual void ResumeAll() {}
  virtual void SetVolume(int /*playerId*/, float /*volume*/) {}
  virtual int GetCurrentPosition(int /*playerId*/) { return 0; }
  virtual int GetDuration(const std::string& /*name*/) { return 0; }
  virtual bool IsLoop(int /*playerId*/) { return false; }
  virtual bool IsPlaying(int /*playerId*/) { return false; }
  virtual void Release(const std::string& /*name*/) {}
  virtual void Release(const std::vector<std::string>& /*names*/) {}
  virtual void SeekTo(int /*playerId*/, int /*msec*/) {}
  virtual void SetLoop(int /*playerId*/, bool /*loop*/) {}
};

// The player of the third phone platform: it overrides nothing, so every operation behaves as
// the base's.
class OVAudioPlayerIOS final : public IAudioPlayer {
 protected:
  void Start() override {}
  void Update() override {}
};

}  // namespace Orvo
