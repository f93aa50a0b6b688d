/*
 * Plays voices by passing commands from the main thread to the mixer thread. A setter makes a
 * numbered command, records the expected result in the voice's slot and posts it to the ring, or
 * to the backlog when the ring is full. Render applies the commands that are due, mixes up to the
 * next stamp and publishes each voice's state with the number of its last command. Getters trust
 * that report only once it has caught up with the latest command, and answer from the slot until
 * then. Collect must run regularly, since it alone drains the backlog and frees retired sounds.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/audio/VorbisStream.h"

namespace engine {
namespace {

// Maps 16-bit samples to -1..1: -32768 becomes -1, and 32767 lands just below 1.
constexpr float kSampleScale = 1.0f / 32768.0f;

// Callers cast the index to size_t afterwards, where a negative one would turn into a huge offset.
void CheckVoice(int voice) {
  if (voice < 0 || voice >= AudioMixer::kMaxVoices) throw std::out_of_range("no such voice");
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate)
    : sampleRate_(sampleRate), ring_(std::make_unique<std::array<Command, kRingSize>>()) {
  if (sampleRate < 8000 || sampleRate > 192000) throw std::invalid_argument("bad sample rate");
}

AudioMixer::~AudioMixer() = default;

// ---- main thread ----

int AudioMixer::Acquire() {
  for (int i = 0; i < kMaxVoices; ++i) {
    Slot& slot = slots_[static_cast<size_t>(i)];
    if (slot.used) continue;
    slot.used = true;
    return i;
  }
  return -1;
}

// True once the mixer has applied the newest command for this voice; before that its report
// describes an older state. The acquire pairs with the release in Apply, so state and position
// read afterwards are at least as new as that command.
bool AudioMixer::Reported(int voice) const {
  const auto v = static_cast<size_t>(voice);
  return reports_[v].seq.load(std::memory_order_acquire) >= slots_[v].lastSeq;
}

// Must run before lastSeq moves on. Otherwise a voice that ended by itself would read as playing
// again after a mere SetGain, because the getters would fall back to a slot that still says
// active.
void AudioMixer::Sync(int voice) {
  if (!Reported(voice)) return;
  const auto v = static_cast<size_t>(voice);
  const uint8_t state = reports_[v].state.load(std::memory_order_acquire);
  slots_[v].active = state != 0;
  slots_[v].paused = state == 2;
  slots_[v].pos = reports_[v].pos.load(std::memory_order_relaxed);
}

// Every command made here has to be posted, or Reported stays false for the voice. The numbers run
// across all voices in posting order, which lets a single applied_ value cover everything before
// it.
AudioMixer::Command AudioMixer::Make(int voice, Op op) {
  CheckVoice(voice);
  Sync(voice);
  Command c;
  c.seq = ++seq_;
  c.stamp = stamp_;
  c.voice = voice;
  c.op = op;
  slots_[static_cast<size_t>(voice)].lastSeq = c.seq;
  return c;
}

// Moves ownership aside under the number of the command that makes the mixer drop its raw
// pointers. A sound replaced by command 7 is kept until applied_ reaches 7.
void AudioMixer::Retire(Slot& slot, uint64_t seq) {
  if (slot.data || slot.stream) {
    retired_.push_back(Retired{seq, std::move(slot.data), std::move(slot.stream)});
  }
  slot.data.reset();
  slot.stream.reset();
}

void AudioMixer::Start(int voice, std::shared_ptr<const SoundData> data, const VoiceStart& start) {
  CheckVoice(voice);
  if (!data) throw std::invalid_argument("no sound to play");
  // The decoder opens before anything changes, so a damaged stream leaves the voice as it was.
  std::unique_ptr<VorbisStream> stream;
  if (data->Streamed()) stream = std::make_unique<VorbisStream>(data);
  Command c = Make(voice, Op::Start);
  Slot& slot = slots_[static_cast<size_t>(voice)];
  Retire(slot, c.seq);
  // The mixer gets raw pointers only; the slot takes over the owners below, before the command is
  // posted.
  c.sound = data.get();
  c.stream = stream.get();
  c.a = start.gainLeft;
  c.b = start.gainRight;
  c.value = std::clamp(start.startFrame, 0.0, static_cast<double>(data->frames));
  c.flag = start.loop;
  slot.data = std::move(data);
  slot.stream = std::move(stream);
  slot.active = true;
  slot.paused = false;
  slot.pos = c.value;
  Post(c);
  // Applying Start leaves the voice's pitch as it was, so the new pitch follows as a command of
  // its own.
  SetPitch(voice, start.pitch);
  if (start.paused) SetPaused(voice, true);
}

void AudioMixer::Stop(int voice) {
  Command c = Make(voice, Op::Stop);
  Slot& slot = slots_[static_cast<size_t>(voice)];
  Retire(slot, c.seq);
  slot.active = false;
  slot.paused = false;
  slot.pos = 0;
  Post(c);
}

void AudioMixer::Release(int voice) {
  // The stop is queued before the voice becomes free, so it comes ahead of anything the next owner
  // sends.
  Stop(voice);
  slots_[static_cast<size_t>(voice)].used = false;
}

void AudioMixer::SetPaused(int voice, bool paused) {
  Command c = Make(voice, Op::Pause);
  c.flag = paused;
  Slot& slot = slots_[static_cast<size_t>(voice)];
  slot.paused = paused && slot.active;
  Post(c);
}

void AudioMixer::SetGain(int voice, float left, float right) {
  Command c = Make(voice, Op::Gain);
  c.a = left;
  c.b = right;
  Post(c);
}

void AudioMixer::SetPitch(int voice, float pitch) {
  Command c = Make(voice, Op::Pitch);
  // Pitch 0 is allowed: the voice stays active but its position stands still.
  c.a = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 16.0f) : 1.0f;
  Post(c);
}

void AudioMixer::SetLoop(int voice, bool loop) {
  Command c = Make(voice, Op::Loop);
  c.flag = loop;
  Post(c);
}

void AudioMixer::Seek(int voice, double frame) {
  Command c = Make(voice, Op::Seek);
  Slot& slot = slots_[static_cast<size_t>(voice)];
  // Without a sound the only valid position is 0. Seeking to the very end is allowed and makes the
  // voice end, or wrap when looping, at its next mix.
  const double end = slot.data ? static_cast<double>(slot.data->frames) : 0.0;
  c.value = std::isfinite(frame) ? std::clamp(frame, 0.0, end) : 0.0;
  slot.pos = c.value;
  Post(c);
}

bool AudioMixer::IsActive(int voice) const {
  CheckVoice(voice);
  // Right after Start this already answers true, although the mixer may not have seen the command
  // yet.
  if (!Reported(voice)) return slots_[static_cast<size_t>(voice)].active;
  return reports_[static_cast<size_t>(voice)].state.load(std::memory_order_acquire) != 0;
}

bool AudioMixer::IsPaused(int voice) const {
  CheckVoice(voice);
  if (!Reported(voice)) return slots_[static_cast<size_t>(voice)].paused;
  return reports_[static_cast<size_t>(voice)].state.load(std::memory_order_acquire) == 2;
}

double AudioMixer::Position(int voice) const {
  CheckVoice(voice);
  if (!Reported(voice)) return slots_[static_cast<size_t>(voice)].pos;
  return reports_[static_cast<size_t>(voice)].pos.load(std::memory_order_relaxed);
}

const SoundData* AudioMixer::Sound(int voice) const {
  CheckVoice(voice);
  return slots_[static_cast<size_t>(voice)].data.get();
}

int AudioMixer::VoicesInUse() const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

bool AudioMixer::Push(const Command& command) {
  const size_t head = head_.load(std::memory_order_relaxed);
  // Head and tail only count up, and their difference is the number of commands waiting. With head
  // 2050 and tail 10, 2040 wait and the next goes into slot 2.
  if (head - tail_.load(std::memory_order_acquire) >= kRingSize) return false;
  (*ring_)[head % kRingSize] = command;
  // The release publishes the command's contents along with the new head, so the mixer never reads
  // a half-written entry.
  head_.store(head + 1, std::memory_order_release);
  return true;
}

void AudioMixer::Post(Command command) {
  // Order is kept: once anything waits in the backlog, later commands queue behind it.
  if (backlog_.empty() && Push(command)) return;
  backlog_.push_back(command);
}

void AudioMixer::Collect() {
  while (!backlog_.empty() && Push(backlog_.front()))
    backlog_.pop_front();
  // The ring is first in, first out, so once a number has been applied no earlier command can
  // still refer to a retired sound.
  const uint64_t applied = applied_.load(std::memory_order_acquire);
  std::erase_if(retired_, [applied](const Retired& r) { return r.seq <= applied; });
}

// ---- mixer thread ----

void AudioMixer::Publish(int voice) {
  const auto v = static_cast<size_t>(voice);
  const Voice& s = voices_[v];
  // Position goes first: a reader that acquires the state then sees a position at least as new.
  reports_[v].pos.store(s.pos, std::memory_order_relaxed);
  reports_[v].state.store(!s.active ? 0 : (s.paused ? 2 : 1), std::memory_order_release);
}

void AudioMixer::Apply(const Command& c) {
  Voice& v = voices_[static_cast<size_t>(c.voice)];
  switch (c.op) {
    case Op::Start:
      // A null pcm marks a streamed sound; ReadFrame chooses its source by it.
      v.pcm = c.sound->Streamed() ? nullptr : c.sound->pcm.data();
      v.stream = c.stream;
      v.frames = c.sound->frames;
      v.channels = c.sound->channels;
      // Sound frames per output frame: a 44100 Hz sound on a 48000 Hz output advances 0.91875 a
      // frame.
      v.rateRatio = static_cast<double>(c.sound->rate) / sampleRate_;
      v.pos = c.value;
      v.gainLeft = c.a;
      v.gainRight = c.b;
      v.loop = c.flag;
      v.paused = false;
      v.active = true;
      break;
    case Op::Stop:
      // Clears the pointers and also puts gain and pitch back to 1.
      v = Voice{};
      break;
    case Op::Pause:
      v.paused = c.flag;
      break;
    case Op::Gain:
      v.gainLeft = c.a;
      v.gainRight = c.b;
      break;
    case Op::Pitch:
      v.pitch = c.a;
      break;
    case Op::Loop:
      v.loop = c.flag;
      break;
    case Op::Seek:
      v.pos = c.value;
      break;
  }
  // This order matters: the state is out before the number that vouches for it, and applied_ comes
  // last because it allows the main thread to free what this command released.
  Publish(c.voice);
  reports_[static_cast<size_t>(c.voice)].seq.store(c.seq, std::memory_order_release);
  applied_.store(c.seq, std::memory_order_release);
}

// Applies the commands that are due and returns how many frames can be mixed before the next one.
// With 1000 frames rendered, 512 wanted and a stamp of 1200 it returns 200; the next call applies
// that command and returns 312. The result is at least 1, so the loop in Render advances.
int AudioMixer::ApplyDue(int frames) {
  size_t tail = tail_.load(std::memory_order_relaxed);
  const size_t head = head_.load(std::memory_order_acquire);
  while (tail != head) {
    const Command& c = (*ring_)[tail % kRingSize];
    if (c.stamp > rendered_) {
      // A later command splits the block where it takes effect.
      return static_cast<int>(std::min<int64_t>(frames, c.stamp - rendered_));
    }
    Apply(c);
    ++tail;
    // The slot is handed back only after Apply, because c refers into the ring and the main thread
    // may overwrite it from here on.
    tail_.store(tail, std::memory_order_release);
  }
  return frames;
}

void AudioMixer::Render(float* out, int frames) {
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  int done = 0;
  while (done < frames) {
    const int n = ApplyDue(frames - done);
    Mix(out + static_cast<size_t>(done) * 2, n);
    done += n;
    rendered_ += n;
  }
  // Voices that ended were already published in Mix, so only the running ones need a fresh
  // position.
  for (int i = 0; i < kMaxVoices; ++i) {
    if (voices_[static_cast<size_t>(i)].active) Publish(i);
  }
  renderedShared_.store(rendered_, std::memory_order_release);
}

void AudioMixer::Mix(float* out, int frames) {
  // Returning before any voice is touched holds the positions, while Render still counts frames
  // and applies commands.
  if (masterPaused_.load(std::memory_order_relaxed)) return;
  const float master = masterGain_.load(std::memory_order_relaxed);
  for (int i = 0; i < kMaxVoices; ++i) {
    Voice& v = voices_[static_cast<size_t>(i)];
    if (!v.active || v.paused) continue;
    MixVoice(v, out, frames, master);
    if (!v.active) {
      // Ended: the pointers are dropped before the report says so.
      v = Voice{};
      Publish(i);
    }
  }
}

// Fast path for a whole position and a step of exactly 1: no interpolation, samples added in runs
// that stop at the end of the sound. A looping sound of 100 frames at position 90, asked for 64,
// adds a run of 10, wraps, adds 54 and stops at position 54.
void AudioMixer::MixPcmUnitStep(Voice& v, float* out, int frames, float gl, float gr) {
  int64_t p = static_cast<int64_t>(v.pos);
  int i = 0;
  const int ch = v.channels;
  // One multiply a sample: the gains carry the sample scale.
  const float sl = gl * kSampleScale, sr = gr * kSampleScale;
  while (i < frames) {
    if (p >= v.frames) {
      // An empty sound must end even when looping, since its runs would be 0 long and the loop
      // would not finish.
      if (!v.loop || v.frames == 0) {
        v.active = false;
        break;
      }
      p = 0;
    }
    const int run = static_cast<int>(std::min<int64_t>(frames - i, v.frames - p));
    const int16_t* s = v.pcm + p * ch;
    float* o = out + static_cast<size_t>(i) * 2;
    if (ch == 1) {
      for (int k = 0; k < run; ++k) {
        const auto x = static_cast<float>(s[k]);
        o[2 * k] += x * sl;
        o[2 * k + 1] += x * sr;
      }
    } else if (ch == 2) {
      // The common case, with a constant stride the compiler can vectorise.
      for (int k = 0; k < run; ++k) {
        o[2 * k] += static_cast<float>(s[2 * k]) * sl;
        o[2 * k + 1] += static_cast<float>(s[2 * k + 1]) * sr;
      }
    } else {
      // With more than two channels, the first two are heard and the rest skipped.
      for (int k = 0; k < run; ++k) {
        o[2 * k] += static_cast<float>(s[k * ch]) * sl;
        o[2 * k + 1] += static_cast<float>(s[k * ch + 1]) * sr;
      }
    }
    i += run;
    p += run;
  }
  v.pos = static_cast<double>(p);
}

// Reads one frame as a stereo pair, a mono sample going to both sides. The caller keeps frame
// within the sound; false means the stream had no frame to give.
bool AudioMixer::ReadFrame(Voice& v, int64_t frame, float& left, float& right) {
  const int16_t* s = v.pcm != nullptr ? v.pcm + frame * v.channels : v.stream->FrameAt(frame);
  if (s == nullptr) return false;
  left = static_cast<float>(s[0]) * kSampleScale;
  right = v.channels > 1 ? static_cast<float>(s[1]) * kSampleScale : left;
  return true;
}

void AudioMixer::MixVoice(Voice& v, float* out, int frames, float master) {
  MixSpan(v, out, frames, master);
  // A voice at its end reads as ended (or back at its start) at once, not a block later.
  const auto length = static_cast<double>(v.frames);
  if (v.active && v.pos >= length) {
    if (v.loop && v.frames > 0) {
      v.pos = std::fmod(v.pos, length);
    } else {
      v.active = false;
    }
  }
}

void AudioMixer::MixSpan(Voice& v, float* out, int frames, float master) {
  const float gl = v.gainLeft * master;
  const float gr = v.gainRight * master;
  const double step = v.rateRatio * v.pitch;
  // Any fraction in step or position needs interpolation, so both tests are exact.
  if (v.pcm != nullptr && step == 1.0 && v.pos == std::floor(v.pos)) {
    MixPcmUnitStep(v, out, frames, gl, gr);
    return;
  }
  const double length = static_cast<double>(v.frames);
  for (int i = 0; i < frames; ++i) {
    if (v.pos >= length) {
      if (!v.loop || v.frames == 0) {
        v.active = false;
        return;
      }
      // A remainder rather than one subtraction, because a large step can pass a short sound
      // several times: length 3, position 10.5 gives 1.5.
      v.pos = std::fmod(v.pos, length);
    }
    // Position 10.25 gives frame 10 and t 0.25, so the output is three quarters of frame 10 and
    // one quarter of frame 11.
    const auto f = static_cast<int64_t>(v.pos);
    const auto t = static_cast<float>(v.pos - static_cast<double>(f));
    float l0, r0, l1 = 0, r1 = 0;
    if (!ReadFrame(v, f, l0, r0)) {
      v.active = false;
      return;
    }
    // The frame after the last is the first again when looping, silence otherwise.
    const int64_t next = f + 1 < v.frames ? f + 1 : (v.loop ? 0 : -1);
    // At a whole position t is 0 and the next frame has no weight, so it is not read. If it cannot
    // be read, the current frame stands in for it.
    if (t > 0 && next >= 0 && !ReadFrame(v, next, l1, r1)) l1 = l0, r1 = r0;
    // With no next frame both points are equal, so the last frame keeps its full level.
    if (next < 0) l1 = l0, r1 = r0;
    out[2 * i] += (l0 + (l1 - l0) * t) * gl;
    out[2 * i + 1] += (r0 + (r1 - r0) * t) * gr;
    v.pos += step;
  }
}

}  // namespace engine
