#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RenderThread.h"

namespace engine {

// Writes the mix to a 16-bit stereo WAV file, following game time from game time 0: a run on
// virtual time captures the same file every time. The file is complete (its header sizes
// written) after Stop.
class CaptureBackend final : public AudioBackend {
 public:
  // Opens (creates or truncates) the file; throws std::runtime_error naming it when it cannot.
  explicit CaptureBackend(std::string path, int blockFrames = 1024);
  ~CaptureBackend() override;

  void Start(AudioMixer& mixer) override;
  void Stop() override;
  bool FollowsGameTime() const override { return true; }
  void AdvanceTo(int64_t frame) override;
  void Drain() override;
  const char* Name() const override { return "capture"; }

 private:
  void Write(const float* samples, int frames);
  void FinishFile();

  std::string path_;
  int blockFrames_;
  int sampleRate_ = 0;
  std::FILE* file_ = nullptr;
  std::vector<int16_t> pcm_;
  int64_t framesWritten_ = 0;
  std::unique_ptr<RenderThread> thread_;
};

}  // namespace engine
