#pragma once
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/RenderThread.h"

namespace engine {

// Mixes and discards: sounds keep time (they play, end and loop) without an output. Follows game
// time, or the wall clock when made with RenderThread::Pace::RealTime.
class NullBackend final : public AudioBackend {
 public:
  explicit NullBackend(RenderThread::Pace pace = RenderThread::Pace::GameTime,
                       int blockFrames = 480)
      : pace_(pace), blockFrames_(blockFrames) {}
  ~NullBackend() override { Stop(); }

  void Start(AudioMixer& mixer) override;
  void Stop() override { thread_.reset(); }
  bool FollowsGameTime() const override { return pace_ == RenderThread::Pace::GameTime; }
  void AdvanceTo(int64_t frame) override;
  void Drain() override;
  int64_t Underruns() const override { return thread_ ? thread_->Underruns() : 0; }
  const char* Name() const override { return "null"; }

 private:
  RenderThread::Pace pace_;
  int blockFrames_;
  std::unique_ptr<RenderThread> thread_;
};

}  // namespace engine
