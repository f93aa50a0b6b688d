// The mixer: its cost against a plain sum of the same samples, the allocations of its thread,
// and whether a real-time output keeps up while the main thread is busy.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/RenderThread.h"
#include "engine/audio/null/NullBackend.h"
#include "support/AllocationCounter.h"
#include "support/ContentFixtures.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 480;
constexpr int kVoices = 32;

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// 32 decoded stereo tones of a second each, at the output's rate.
std::vector<std::shared_ptr<const engine::SoundData>> Tones() {
  std::vector<std::shared_ptr<const engine::SoundData>> tones;
  for (int i = 0; i < kVoices; ++i) {
    tones.push_back(engine::SoundData::Decode(
        Bytes(orvo::test::MakeToneWave(2, kRate, kRate, 200 + 20 * i, 0.02)), "tone"));
  }
  return tones;
}

void StartAll(engine::AudioMixer& mixer,
              const std::vector<std::shared_ptr<const engine::SoundData>>& tones) {
  for (const auto& tone : tones) {
    engine::VoiceStart start;
    start.loop = true;
    start.gainLeft = start.gainRight = 0.5f;
    mixer.Start(mixer.Acquire(), tone, start);
  }
}

void Mix32Subject(benchmark::State& state) {
  const auto tones = Tones();
  engine::AudioMixer mixer(kRate);
  StartAll(mixer, tones);
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    for (int b = 0; b < kRate / kBlock; ++b)
      mixer.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Mix32Subject)->Name("audio.mix_32/subject")->Unit(benchmark::kMicrosecond);

// The same samples summed by the simplest loop that does the job.
void Mix32Baseline(benchmark::State& state) {
  const auto tones = Tones();
  std::vector<float> out(2 * kBlock);
  int64_t at = 0;
  for (auto _ : state) {
    for (int b = 0; b < kRate / kBlock; ++b) {
      std::fill(out.begin(), out.end(), 0.0f);
      for (const auto& tone : tones) {
        const int16_t* s = tone->pcm.data() + (at % tone->frames) * 2;
        for (int k = 0; k < kBlock; ++k) {
          out[2 * k] += s[2 * k] * (1.0f / 32768.0f) * 0.5f;
          out[2 * k + 1] += s[2 * k + 1] * (1.0f / 32768.0f) * 0.5f;
        }
      }
      at += kBlock;
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(Mix32Baseline)->Name("audio.mix_32/baseline")->Unit(benchmark::kMicrosecond);

// Ten seconds of playback rendered on the mixer thread (decoded, streamed, looping, pitched
// and seeking voices) while the main thread only waits: every allocation counted is the
// mixer thread's.
void ThreadAllocs(benchmark::State& state) {
  const auto tones = Tones();
  const auto streamed = engine::SoundData::ForStreaming(
      Bytes(orvo::test::MakeToneOgg(2, 44100, 44100 * 3, 330, 0.1)), "music.ogg");
  uint64_t counted = 0;
  for (auto _ : state) {
    engine::AudioMixer mixer(kRate);
    StartAll(mixer, tones);
    for (int i = 0; i < 4; ++i) {
      engine::VoiceStart start;
      start.loop = true;
      start.pitch = 1.0f + 0.1f * static_cast<float>(i);
      mixer.Start(mixer.Acquire(), streamed, start);
    }
    mixer.Seek(kVoices, 2.5 * 44100);
    engine::NullBackend output(engine::RenderThread::Pace::GameTime, kBlock);
    output.Start(mixer);
    orvo::bench::allocations = 0;
    orvo::bench::countAllocations = true;
    output.AdvanceTo(int64_t{10} * kRate);
    output.Drain();
    orvo::bench::countAllocations = false;
    counted = orvo::bench::allocations.load();
    output.Stop();
  }
  state.counters["VALUE audio.thread_allocs"] = static_cast<double>(counted);
}
BENCHMARK(ThreadAllocs)->Name("audio.thread_allocs")->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten seconds of a real-time output with 10 ms blocks while the main thread keeps busy,
// allocating and computing, and sends the mixer a command now and then.
void Underruns(benchmark::State& state) {
  const auto tones = Tones();
  int64_t underruns = 0;
  for (auto _ : state) {
    engine::AudioMixer mixer(kRate);
    StartAll(mixer, tones);
    engine::NullBackend output(engine::RenderThread::Pace::RealTime, kBlock);
    output.Start(mixer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    double sink = 0;
    int round = 0;
    while (std::chrono::steady_clock::now() < end) {
      std::vector<double> busy(4096);
      for (size_t i = 0; i < busy.size(); ++i)
        sink += std::sqrt(busy[i] + static_cast<double>(i));
      if (++round % 1000 == 0) {
        mixer.SetGain(round / 1000 % kVoices, 0.4f, 0.4f);
        mixer.Collect();
      }
    }
    benchmark::DoNotOptimize(sink);
    output.Stop();
    underruns = output.Underruns();
  }
  state.counters["VALUE audio.underruns"] = static_cast<double>(underruns);
}
BENCHMARK(Underruns)->Name("audio.underruns")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
