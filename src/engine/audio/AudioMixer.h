#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/audio/SoundData.h"

namespace engine {

class VorbisStream;

// How a voice starts.
struct VoiceStart {
  float gainLeft = 1;
  float gainRight = 1;
  float pitch = 1;
  bool loop = false;
  bool paused = false;
  double startFrame = 0;  // in frames of the sound
};

// Mixes up to kMaxVoices playing sounds into stereo float output.
//
// Two sides: the main thread owns the voices (acquire, start, stop, set) and sends each change
// as a command through a fixed ring; the mixer thread (whichever thread the output backend
// renders on) applies the commands and mixes. The mixer thread never allocates, never frees and
// never waits for the main thread: the sound data and stream decoders it reads are kept alive
// on the main side until the mixer has applied the command that let go of them (Collect frees
// them then). What the mixer reports back (position, playing, ended) travels in atomics.
//
// Commands carry a stamp, the output frame at which they take effect (SetStamp): an output
// that follows game time renders every command at the game time it was given, so a run on
// virtual time mixes the same samples every time. A device output sets no stamp (0): commands
// apply at the next block.
class AudioMixer {
 public:
  static constexpr int kMaxVoices = 128;
  static constexpr int kRingSize = 2048;

  explicit AudioMixer(int sampleRate);
  ~AudioMixer();
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  int SampleRate() const { return sampleRate_; }

  // ---- main thread ----

  // A free voice (stopped), or -1 when every voice is in use. It is the caller's until Release.
  int Acquire();
  // Plays `data` on the voice, replacing whatever it played. Throws AssetError when a streamed
  // sound cannot be opened.
  void Start(int voice, std::shared_ptr<const SoundData> data, const VoiceStart& start);
  void Stop(int voice);
  // Stops the voice and frees it.
  void Release(int voice);
  void SetPaused(int voice, bool paused);
  void SetGain(int voice, float left, float right);
  void SetPitch(int voice, float pitch);
  void SetLoop(int voice, bool loop);
  void Seek(int voice, double frame);

  // Started, not stopped and not at its end (a paused voice is active).
  bool IsActive(int voice) const;
  bool IsPaused(int voice) const;
  // Play position in frames of the sound.
  double Position(int voice) const;
  const SoundData* Sound(int voice) const;
  int VoicesInUse() const;

  // Listener: a gain on the whole output, and a pause that holds every voice where it is.
  void SetMasterGain(float gain) { masterGain_.store(gain); }
  float MasterGain() const { return masterGain_.load(); }
  void SetMasterPaused(bool paused) { masterPaused_.store(paused); }
  bool MasterPaused() const { return masterPaused_.load(); }

  // The output frame that commands sent from now on take effect at.
  void SetStamp(int64_t frame) { stamp_ = frame; }
  // Once a frame: sends commands the full ring held back and frees what the mixer has let go.
  void Collect();

  // ---- mixer thread ----

  // Fills `frames` stereo frames (interleaved left, right) with the mix.
  void Render(float* out, int frames);
  // Output frames rendered so far (any thread).
  int64_t RenderedFrames() const { return renderedShared_.load(std::memory_order_acquire); }

 private:
  enum class Op : uint8_t { Start, Stop, Pause, Gain, Pitch, Loop, Seek };
  struct Command {
    uint64_t seq = 0;
    int64_t stamp = 0;
    int voice = 0;
    Op op = Op::Stop;
    const SoundData* sound = nullptr;
    VorbisStream* stream = nullptr;
    float a = 0, b = 0;
    double value = 0;
    bool flag = false;
  };
  // The mixer thread's view of a voice.
  struct Voice {
    const int16_t* pcm = nullptr;
    VorbisStream* stream = nullptr;
    int64_t frames = 0;
    int channels = 1;
    double rateRatio = 1;
    double pos = 0;
    float gainLeft = 1, gainRight = 1, pitch = 1;
    bool loop = false, paused = false, active = false;
  };
  // What the mixer publishes about a voice.
  struct Report {
    std::atomic<uint64_t> seq{0};  // the last command applied to this voice
    std::atomic<double> pos{0};
    std::atomic<uint8_t> state{0};  // 0 idle or ended, 1 playing, 2 paused
  };
  // The main thread's view: what it last asked for, and what keeps the data alive.
  struct Slot {
    bool used = false;
    uint64_t lastSeq = 0;
    bool active = false;
    bool paused = false;
    double pos = 0;
    std::shared_ptr<const SoundData> data;
    std::unique_ptr<VorbisStream> stream;
  };
  struct Retired {
    uint64_t seq;
    std::shared_ptr<const SoundData> data;
    std::unique_ptr<VorbisStream> stream;
  };

  void Post(Command command);
  bool Push(const Command& command);
  // Brings the main side's view up to what the mixer reported, then makes a command.
  Command Make(int voice, Op op);
  void Sync(int voice);
  void Retire(Slot& slot, uint64_t seq);
  bool Reported(int voice) const;

  // Mixer thread.
  int ApplyDue(int frames);
  void Apply(const Command& command);
  void Publish(int voice);
  void Mix(float* out, int frames);
  void MixVoice(Voice& voice, float* out, int frames, float master);
  void MixSpan(Voice& voice, float* out, int frames, float master);
  void MixPcmUnitStep(Voice& voice, float* out, int frames, float gl, float gr);
  bool ReadFrame(Voice& voice, int64_t frame, float& left, float& right);

  const int sampleRate_;
  std::atomic<float> masterGain_{1};
  std::atomic<bool> masterPaused_{false};

  // Ring of commands: the main thread writes head_, the mixer thread tail_.
  std::unique_ptr<std::array<Command, kRingSize>> ring_;
  std::atomic<size_t> head_{0};
  std::atomic<size_t> tail_{0};
  std::atomic<uint64_t> applied_{0};
  std::array<Report, kMaxVoices> reports_;

  // Main thread.
  std::array<Slot, kMaxVoices> slots_;
  std::deque<Command> backlog_;
  std::vector<Retired> retired_;
  uint64_t seq_ = 0;
  int64_t stamp_ = 0;

  // Mixer thread.
  std::array<Voice, kMaxVoices> voices_;
  int64_t rendered_ = 0;
  std::atomic<int64_t> renderedShared_{0};
};

}  // namespace engine
