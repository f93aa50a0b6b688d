#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class AudioMixer;

// The mixer thread of the null and capture outputs: renders blocks from the mixer and hands
// each one to a sink, either in step with the wall clock (as a sound card would pull them) or
// as far as game time has reached (AdvanceTo). Its buffers are made up front; the sink must not
// allocate either.
class RenderThread {
 public:
  enum class Pace { RealTime, GameTime };
  // Receives `frames` stereo frames; called on the mixer thread.
  using Sink = std::function<void(const float* samples, int frames)>;

  RenderThread(AudioMixer& mixer, Pace pace, int blockFrames, Sink sink);
  // Stops the thread (what game time reached is rendered first).
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  void AdvanceTo(int64_t frame);
  void Drain();
  void Stop();
  int64_t Underruns() const { return underruns_.load(); }

 private:
  void RunRealTime();
  void RunGameTime();

  AudioMixer& mixer_;
  const Pace pace_;
  const int blockFrames_;
  Sink sink_;
  std::vector<float> block_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable rendered_;
  int64_t target_ = 0;
  int64_t done_ = 0;
  bool stop_ = false;
  std::atomic<int64_t> underruns_{0};
  std::thread thread_;
};

}  // namespace engine
