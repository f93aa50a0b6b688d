#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

struct AudioSettings {
  enum class Output { Device, Null, Capture };
  Output output = Output::Null;
  std::string capturePath;  // Output::Capture: the WAV file to write
  int sampleRate = 48000;
  int blockFrames = 480;  // 10 ms at 48 kHz
};

// The sound of one Player: the mixer and its output. Each frame (input phase) it tells the
// output how far game time (unscaled) has reached, stamps the frame's commands with it, frees
// what the mixer has let go and watches the device: a lost or missing device falls back to the
// null output with one console line. On virtual time the frame then waits until the output has
// rendered up to its game time, so what the mixer reports is the same in every run. At the
// Player's quit it stops the output, which completes a capture file. Main thread only.
class AudioSystem {
 public:
  // Makes the system of the current Player with these settings, replacing one made earlier.
  // Throws std::logic_error when no Player exists.
  static std::shared_ptr<AudioSystem> Install(const AudioSettings& settings);
  // The current Player's system, made on first use with the default settings (null output,
  // following game time). Throws std::logic_error when no Player exists.
  static std::shared_ptr<AudioSystem> Current();

  explicit AudioSystem(const AudioSettings& settings);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioMixer& Mixer() { return *mixer_; }
  // "device", "null" or "capture"; "stopped" after Shutdown.
  const char* OutputName() const { return backend_ ? backend_->Name() : "stopped"; }
  int64_t Underruns() const { return backend_ ? backend_->Underruns() : 0; }

  // The per-frame step, given the game's unscaled time in seconds.
  void Tick(double unscaledTime);
  // Blocks until the output has rendered up to the last Tick (outputs following game time).
  void Drain();
  // Renders what game time reached, stops the output and completes a capture. Idempotent.
  void Shutdown();

 private:
  void StartOutput(std::unique_ptr<AudioBackend> backend);
  void FallBack(const std::string& why);

  std::unique_ptr<AudioMixer> mixer_;
  std::unique_ptr<AudioBackend> backend_;
  int blockFrames_;
};

}  // namespace engine
