#include "engine/audio/RenderThread.h"

#include <chrono>

#include "engine/audio/AudioMixer.h"

namespace engine {

RenderThread::RenderThread(AudioMixer& mixer, Pace pace, int blockFrames, Sink sink)
    : mixer_(mixer),
      pace_(pace),
      blockFrames_(blockFrames),
      sink_(std::move(sink)),
      block_(static_cast<size_t>(blockFrames) * 2) {
  thread_ = std::thread([this] { pace_ == Pace::RealTime ? RunRealTime() : RunGameTime(); });
}

RenderThread::~RenderThread() {
  Stop();
}

void RenderThread::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void RenderThread::AdvanceTo(int64_t frame) {
  {
    const std::lock_guard lock(mutex_);
    if (frame <= target_) return;
    target_ = frame;
  }
  wake_.notify_one();
}

void RenderThread::Drain() {
  if (pace_ != Pace::GameTime) return;
  std::unique_lock lock(mutex_);
  rendered_.wait(lock, [this] { return done_ >= target_ || !thread_.joinable() || stop_; });
}

// The mutex guards only the target and the stop flag: the main thread holds it for a store, so
// the mixer thread never waits on main-thread work.
void RenderThread::RunGameTime() {
  for (;;) {
    int64_t from, to;
    bool stopping;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || target_ > done_; });
      stopping = stop_;
      from = done_;
      to = target_;
    }
    while (from < to) {
      const int n = static_cast<int>(std::min<int64_t>(blockFrames_, to - from));
      mixer_.Render(block_.data(), n);
      sink_(block_.data(), n);
      from += n;
    }
    {
      const std::lock_guard lock(mutex_);
      done_ = from;
    }
    rendered_.notify_all();
    if (stopping) return;
  }
}

void RenderThread::RunRealTime() {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(static_cast<double>(blockFrames_) / mixer_.SampleRate()));
  // One block is always queued ahead, as a sound card's double buffer: block k must be ready
  // before block k-1 has finished playing.
  auto due = Clock::now() + period;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      if (wake_.wait_until(lock, due - period, [this] { return stop_; })) return;
    }
    mixer_.Render(block_.data(), blockFrames_);
    sink_(block_.data(), blockFrames_);
    const auto now = Clock::now();
    if (now > due) {
      underruns_.fetch_add(1);
      due = now;  // the device would have played silence and resumed from here
    }
    due += period;
  }
}

}  // namespace engine
