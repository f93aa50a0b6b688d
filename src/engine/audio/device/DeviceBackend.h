#pragma once
#include <cstdint>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The sound card, through SDL's audio device: SDL's audio thread pulls the mix in blocks of
// `blockFrames`. Commands apply at the next block (no game-time stamps).
class DeviceBackend final : public AudioBackend {
 public:
  explicit DeviceBackend(int blockFrames = 480) : blockFrames_(blockFrames) {}
  ~DeviceBackend() override;

  // Throws std::runtime_error with SDL's reason when there is no device.
  void Start(AudioMixer& mixer) override;
  void Stop() override;
  bool Healthy() const override;
  const char* Name() const override { return "device"; }

 private:
  int blockFrames_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace engine
