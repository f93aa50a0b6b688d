#pragma once
#include <cstdint>

namespace engine {

class AudioMixer;

// Where the mix goes. Backends: device/ (the sound card through SDL), null/ (keeps time,
// discards the samples) and capture/ (writes the mix to a WAV file). Made and driven on the
// main thread; each renders on a thread of its own.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // Starts rendering from the mixer, which must outlive Stop. Throws std::runtime_error when
  // the output cannot start.
  virtual void Start(AudioMixer& mixer) = 0;
  // Stops rendering; after it returns the mixer is no longer touched. Idempotent.
  virtual void Stop() = 0;

  // True for outputs that follow game time (the mixer then stamps its commands).
  virtual bool FollowsGameTime() const { return false; }
  // Main thread, once a frame: game time has reached this output frame.
  virtual void AdvanceTo(int64_t /*frame*/) {}
  // Blocks until everything up to the last AdvanceTo has been rendered (tests, shutdown).
  virtual void Drain() {}
  // False once the output has been lost (a device unplugged).
  virtual bool Healthy() const { return true; }
  // Blocks that were not ready in time.
  virtual int64_t Underruns() const { return 0; }
  virtual const char* Name() const = 0;
};

}  // namespace engine
