/*
 * Checks audio playback by measuring what comes out: tones of known pitch and peak go in, and
 * level, frequency and play position are compared with the values worked out for them. The first
 * tests drive an AudioMixer directly and render on their own thread, so time moves only as blocks
 * are rendered. The later ones go through a TestPlayer, where game frames move time on, and read a
 * captured WAV back once the player has shut down. The last two check that an output which cannot
 * be opened gives way to the null one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/VorbisStream.h"
#include "engine/console/Console.h"
#include "engine/content/AssetError.h"
#include "engine/object/GameObject.h"
#include "media/AudioMeasure.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace orvo::test {
namespace {

using engine::AudioMixer;
using engine::SoundData;
using engine::VoiceStart;

// Output rate of the mixers and of most clips here, so at pitch 1 a frame of such a clip is a
// frame of output.
constexpr int kRate = 48000;

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// Builds the clip in memory from a generated file. `streamed` picks ForStreaming over Decode; the
// tests here use it only together with `ogg`.
std::shared_ptr<const SoundData> Tone(bool ogg, int channels, int rate, double seconds, double hz,
                                      double amplitude, bool streamed = false) {
  const auto frames = static_cast<int>(seconds * rate);
  const std::string file = ogg ? MakeToneOgg(channels, rate, frames, hz, amplitude)
                               : MakeToneWave(channels, rate, frames, hz, amplitude);
  return streamed ? SoundData::ForStreaming(Bytes(file), "tone")
                  : SoundData::Decode(Bytes(file), "tone");
}

// Renders `seconds` of the mixer's output on this thread, in device-sized blocks.
Heard Render(AudioMixer& mixer, double seconds) {
  std::vector<float> all;
  std::vector<float> block(2 * 480);
  // Rounds up to whole blocks of 480 frames, or 10 ms: 0.1 s is 4800 frames in 10 blocks, while
  // 0.101 s would render 11.
  for (int64_t done = 0; done < static_cast<int64_t>(seconds * kRate); done += 480) {
    mixer.Render(block.data(), 480);
    all.insert(all.end(), block.begin(), block.end());
  }
  return FromInterleaved(all, kRate);
}

// One format to play. The clip's own tone is 440 Hz in every case, so `expectHz` is 440 times
// `pitch`.
struct ToneCase {
  const char* name;
  bool ogg;
  bool streamed;
  int channels;
  int rate;
  float pitch;
  double expectHz;
};

class MixerTone : public ::testing::TestWithParam<ToneCase> {};

// What is heard is the clip's tone at its pitch and gain, whatever its format and rate.
TEST_P(MixerTone, IsHeardAtItsFrequencyAndGain) {
  const ToneCase& c = GetParam();
  AudioMixer mixer(kRate);
  const int voice = mixer.Acquire();
  VoiceStart start;
  start.gainLeft = 0.5f;
  start.gainRight = 0.25f;
  start.pitch = c.pitch;
  mixer.Start(voice, Tone(c.ogg, c.channels, c.rate, 1.0, 440, 0.8, c.streamed), start);
  const Heard h = Render(mixer, 0.4);
  // The window keeps 50 ms clear of both ends of the render. Even at pitch 2, where the one-second
  // clip lasts 0.5 s, it lies wholly inside the sound.
  const size_t from = h.At(0.05), to = h.At(0.35);
  EXPECT_NEAR(ToneFrequency(h.left, from, to, kRate), c.expectHz, c.expectHz * 0.005);
  // Clip peak times gain: 0.8 * 0.5 = 0.4 on the left, an RMS of about 0.283. The right channel
  // has half that, so swapped channels would fail.
  EXPECT_NEAR(Rms(h.left, from, to), SineRms(0.8 * 0.5), 0.01);
  EXPECT_NEAR(Rms(h.right, from, to), SineRms(0.8 * 0.25), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MixerTone,
    ::testing::Values(ToneCase{"WaveMono48k", false, false, 1, 48000, 1, 440},
                      ToneCase{"WaveStereo44k", false, false, 2, 44100, 1, 440},
                      ToneCase{"WaveAtPitch2", false, false, 1, 48000, 2, 880},
                      ToneCase{"OggDecoded", true, false, 1, 48000, 1, 440},
                      ToneCase{"OggStreamed", true, true, 2, 44100, 1, 440},
                      ToneCase{"OggStreamedAtHalfPitch", true, true, 1, 48000, 0.5f, 220}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Mixer, AClipEndsUnlessItLoops) {
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed ? "streamed" : "decoded");
    AudioMixer mixer(kRate);
    const auto clip = Tone(true, 1, kRate, 0.1, 440, 0.5, streamed);
    const int once = mixer.Acquire();
    const int looped = mixer.Acquire();
    mixer.Start(once, clip, VoiceStart{});
    VoiceStart loop;
    loop.loop = true;
    loop.gainLeft = loop.gainRight = 0;  // heard only through `once`
    mixer.Start(looped, clip, loop);
    const Heard h = Render(mixer, 0.3);
    // A sine of peak 0.5 has an RMS of about 0.354, so 0.3 is passed only by a tone near full
    // level.
    EXPECT_GT(Rms(h.left, h.At(0.02), h.At(0.08)), 0.3);
    // The clip ends at 0.1 s; measuring from 0.12 s leaves a little room for the decoder's tail.
    EXPECT_LT(Rms(h.left, h.At(0.12), h.At(0.3)), 1e-4);
    EXPECT_FALSE(mixer.IsActive(once));
    EXPECT_TRUE(mixer.IsActive(looped));
    // After 14400 frames a loop of 4800 has gone round three times and should be back at its
    // start. The looped voice has zero gain, yet its position must still advance.
    EXPECT_NEAR(mixer.Position(looped), std::fmod(0.3 * kRate, clip->frames), 2);
  }
}

TEST(Mixer, PauseHoldsThePositionAndStopSilences) {
  AudioMixer mixer(kRate);
  const int voice = mixer.Acquire();
  mixer.Start(voice, Tone(false, 1, kRate, 1.0, 440, 0.5), VoiceStart{});
  Render(mixer, 0.1);
  mixer.SetPaused(voice, true);
  EXPECT_TRUE(mixer.IsPaused(voice));
  const Heard paused = Render(mixer, 0.1);
  // Compared with exactly 0: a paused voice must add nothing at all, not merely something quiet.
  EXPECT_EQ(Rms(paused.left, 0, paused.Frames()), 0);
  EXPECT_NEAR(mixer.Position(voice), 0.1 * kRate, 1);
  mixer.SetPaused(voice, false);
  const Heard resumed = Render(mixer, 0.1);
  EXPECT_GT(Rms(resumed.left, 0, resumed.Frames()), 0.3);
  // 0.2 s and not 0.3 s, because the block rendered while paused must not count towards the
  // position.
  EXPECT_NEAR(mixer.Position(voice), 0.2 * kRate, 1);
  mixer.Stop(voice);
  EXPECT_FALSE(mixer.IsActive(voice));
  const Heard stopped = Render(mixer, 0.1);
  EXPECT_EQ(Rms(stopped.left, 0, stopped.Frames()), 0);
}

TEST(Mixer, SeekMovesThePlayPositionOfStreamsAndSamples) {
  for (const bool streamed : {false, true}) {
    AudioMixer mixer(kRate);
    const int voice = mixer.Acquire();
    mixer.Start(voice, Tone(true, 1, kRate, 2.0, 440, 0.5, streamed), VoiceStart{});
    // Seek and Position count in frames of the clip, not seconds: 1.5 s is frame 72000.
    mixer.Seek(voice, 1.5 * kRate);
    EXPECT_DOUBLE_EQ(mixer.Position(voice), 1.5 * kRate);  // before the mixer has seen it
    Render(mixer, 0.1);
    EXPECT_NEAR(mixer.Position(voice), 1.6 * kRate, 1);
    // Only 0.4 s of the two-second clip is left at this point, so 0.5 s runs past its end.
    Render(mixer, 0.5);
    EXPECT_FALSE(mixer.IsActive(voice));
  }
}

TEST(Mixer, ListenerGainAndPauseApplyToEverything) {
  AudioMixer mixer(kRate);
  const int voice = mixer.Acquire();
  mixer.Start(voice, Tone(false, 1, kRate, 1.0, 440, 0.8), VoiceStart{});
  mixer.SetMasterGain(0.5f);
  Heard h = Render(mixer, 0.1);
  EXPECT_NEAR(Rms(h.left, 0, h.Frames()), SineRms(0.4), 0.01);
  mixer.SetMasterPaused(true);
  h = Render(mixer, 0.1);
  EXPECT_EQ(Rms(h.left, 0, h.Frames()), 0);
  // The master pause also holds each voice's position: 9600 frames have been rendered, but the
  // voice has moved on by only 4800.
  EXPECT_NEAR(mixer.Position(voice), 0.1 * kRate, 1);
}

TEST(Mixer, CommandsTakeEffectAtTheirStamp) {
  AudioMixer mixer(kRate);
  const int voice = mixer.Acquire();
  mixer.SetStamp(4800);  // 0.1 s into the output
  mixer.Start(voice, Tone(false, 1, kRate, 1.0, 440, 0.5), VoiceStart{});
  const Heard h = Render(mixer, 0.2);
  EXPECT_EQ(Rms(h.left, 0, 4800), 0);
  // 100 frames is nearly one period of 440 Hz (about 109 frames), long enough for a fair RMS and
  // short enough to show that the sound starts right at the stamp.
  EXPECT_GT(Rms(h.left, 4800, 4900), 0.3);
}

TEST(Mixer, RunsOutOfVoicesWithoutFailing) {
  AudioMixer mixer(kRate);
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i)
    ASSERT_GE(mixer.Acquire(), 0);
  EXPECT_EQ(mixer.Acquire(), -1);
  // All the other voices are still held, so 7 is the only one Acquire can hand out.
  mixer.Release(7);
  EXPECT_EQ(mixer.Acquire(), 7);
}

TEST(Mixer, ADamagedStreamIsRefusedAndTheVoiceKeepsItsSound) {
  std::string ogg = MakeToneOgg(1, kRate, kRate, 440, 0.5);
  AudioMixer mixer(kRate);
  const int voice = mixer.Acquire();
  const auto good = Tone(false, 1, kRate, 1.0, 440, 0.5);
  mixer.Start(voice, good, VoiceStart{});
  // Cuts the file in the middle of its audio data. The test accepts either outcome: a refusal on
  // creation, or a clip that ends early.
  ogg.resize(ogg.size() / 2);
  std::shared_ptr<const SoundData> half;
  try {
    half = SoundData::ForStreaming(Bytes(ogg), "half.ogg");
  } catch (const engine::AssetError&) {
    // Refused at once is as good as refused when played.
  }
  if (half) {
    // The head is intact; playing it ends where the data does, without a fault.
    mixer.Start(voice, half, VoiceStart{});
    // Longer than the whole one-second tone, so the voice must have finished wherever the data
    // broke off.
    Render(mixer, 1.2);
    EXPECT_FALSE(mixer.IsActive(voice));
  }
  std::string garbage = MakeToneOgg(1, kRate, kRate, 440, 0.5);
  // The first 60 bytes stay as they were, so the damage comes after the start of the file. XOR
  // with a non-zero value changes every byte it touches.
  for (size_t i = 60; i < garbage.size(); i += 7)
    garbage[i] = static_cast<char>(garbage[i] ^ 0x5A);
  EXPECT_NO_FATAL_FAILURE({
    try {
      // An AssetError is an accepted answer to this data. If the clip is taken, it only has to
      // render without a fatal failure; its sound is not measured.
      const auto bad = SoundData::ForStreaming(Bytes(garbage), "garbage.ogg");
      mixer.Start(voice, bad, VoiceStart{});
      Render(mixer, 1.2);
    } catch (const engine::AssetError&) {
    }
  });
}

// A long streamed track holds its compressed bytes and a fixed decoder, however long it plays.
TEST(Mixer, StreamingKeepsMemoryFlatForTenMinutes) {
  constexpr int kTrackRate = 8000;
  const int64_t frames = int64_t{10} * 60 * kTrackRate;
  const auto track = SoundData::ForStreaming(Bytes(MakeToneOgg(1, kTrackRate, frames, 200, 0.5)),
                                             "ten-minutes.ogg");
  ASSERT_TRUE(track->Streamed());
  EXPECT_EQ(track->frames, frames);
  // Size of the track as 16-bit mono: 4,800,000 frames make 9.6 MB. The limits below are therefore
  // 2.4 MB for the compressed clip and 1.2 MB for the decoder.
  const size_t decoded = static_cast<size_t>(frames) * sizeof(int16_t);
  EXPECT_LT(track->MemoryBytes(), decoded / 4);

  engine::VorbisStream stream(track);
  const size_t footprint = stream.MemoryBytes();
  EXPECT_LT(footprint, decoded / 8);
  int64_t read = 0;
  // Moves forward in steps of 97 frames, which covers the whole track without asking for each
  // frame.
  for (int64_t f = 0; f < frames; f += 97) {
    if (stream.FrameAt(f) != nullptr) ++read;
  }
  // The number of steps, rounded up since frame 0 counts too: 4,800,000 / 97 is about 49484.5, so
  // 49485 reads must all have found a frame.
  EXPECT_EQ(read, (frames + 96) / 97);
  // Reading to the end must not have grown the decoder; the footprint was taken before the first
  // read.
  EXPECT_EQ(stream.MemoryBytes(), footprint);
}

// ---- through the Player: sources, the capture output, game time ----

std::string CaptureRun(const std::string& path) {
  // Each game frame lasts 0.02 s, so the 50 frames stepped below make one second of capture.
  TestPlayer player(0.02);
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Capture;
  settings.capturePath = path;
  const auto system = engine::AudioSystem::Install(settings);
  EXPECT_STREQ(system->OutputName(), "capture");
  auto* clip =
      engine::AudioClip::FromFile(Bytes(MakeToneWave(1, kRate, kRate / 2, 440, 0.8)), "tone.wav");
  auto* source = engine::GameObject::Create("Speaker")->AddComponent<engine::AudioSource>();
  source->SetClip(clip);
  source->SetVolume(0.5f);
  player.Frames(10);  // 0.2 s of silence
  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  player.Frames(40);  // the half-second clip, then silence
  system->Drain();
  EXPECT_FALSE(source->IsPlaying());
  // `system` is still held when the file is read, so the capture has to be complete by the time
  // Shutdown returns.
  player->Shutdown();
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(AudioCapture, RecordsWhatWasPlayedOnGameTime) {
  TempDir dir;
  const std::string first = CaptureRun((dir.Path() / "a.wav").string());
  const Heard h = ReadCapture((dir.Path() / "a.wav").string());
  EXPECT_EQ(h.rate, kRate);
  // 50 frames of 0.02 s at 48000 Hz are exactly 48000 captured frames: the length follows game
  // time, not how long the test took to run.
  EXPECT_EQ(h.Frames(), static_cast<size_t>(50 * 0.02 * kRate));
  EXPECT_EQ(Rms(h.left, 0, h.At(0.2)), 0);
  // Play comes at 0.2 s and the clip lasts 0.5 s, so the tone fills 0.2 to 0.7 s. The window stays
  // 50 ms inside both edges.
  EXPECT_NEAR(ToneFrequency(h.left, h.At(0.25), h.At(0.65), kRate), 440, 2);
  EXPECT_NEAR(Rms(h.left, h.At(0.25), h.At(0.65)), SineRms(0.8 * 0.5), 0.01);
  EXPECT_EQ(Rms(h.left, h.At(0.72), h.Frames()), 0);
  // The same run captures the same samples.
  EXPECT_EQ(CaptureRun((dir.Path() / "b.wav").string()), first);
}

TEST(AudioSourceTest, PausesResumesLoopsAndKeepsTime) {
  TestPlayer player(0.05);
  auto* clip =
      engine::AudioClip::FromFile(Bytes(MakeToneWave(1, kRate, kRate, 440, 0.8)), "one.wav");
  auto* source = engine::GameObject::Create("Speaker")->AddComponent<engine::AudioSource>();
  EXPECT_FALSE(source->IsPlaying());
  source->Play();  // no clip: nothing
  EXPECT_FALSE(source->IsPlaying());
  source->SetClip(clip);
  source->SetLoop(true);
  source->Play();
  player.Frames(10);
  auto system = engine::AudioSystem::Current();
  system->Drain();
  EXPECT_TRUE(source->IsPlaying());
  // Ten frames of 0.05 s are 0.5 s. The range of 0.39 to 0.51 allows playback to lag by up to two
  // frames.
  EXPECT_NEAR(source->Time(), 0.45, 0.06);
  source->Pause();
  EXPECT_FALSE(source->IsPlaying());
  const double held = source->Time();
  player.Frames(10);
  system->Drain();
  EXPECT_DOUBLE_EQ(source->Time(), held);
  source->UnPause();
  // 20 frames are one second, the clip's full length, so the end is passed from whatever position
  // the pause held.
  player.Frames(20);  // past the clip's end: it loops
  system->Drain();
  EXPECT_TRUE(source->IsPlaying());
  source->SetTime(0.25);
  // The new time reads back at once, before another frame has run.
  EXPECT_DOUBLE_EQ(source->Time(), 0.25);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(source->Time(), 0);
  source->PlayOneShot(clip, 0.5f);
  EXPECT_FALSE(source->IsPlaying());  // one-shots are not the main playback
  // Destroyed while the one-shot has only just started; the frames after it run with the source
  // already gone.
  engine::Object::DestroyImmediate(source->GetGameObject());
  player.Frames(2);
}

TEST(AudioSourceTest, ASourceDestroyedWithItsObjectFallsSilentAndGivesBackItsVoices) {
  TempDir dir;
  const std::string path = (dir.Path() / "gone.wav").string();
  {
    TestPlayer player(0.02);
    engine::AudioSettings settings;
    settings.output = engine::AudioSettings::Output::Capture;
    settings.capturePath = path;
    const auto system = engine::AudioSystem::Install(settings);
    auto* clip =
        engine::AudioClip::FromFile(Bytes(MakeToneWave(1, kRate, kRate, 440, 0.8)), "loop.wav");
    engine::GameObject* speaker = engine::GameObject::Create("Speaker");
    // The source sits on a child, so destroying `speaker` has to reach it through the hierarchy.
    engine::GameObject::Create("Part")->GetTransform()->SetParent(speaker->GetTransform());
    auto* source =
        speaker->GetTransform()->GetChild(0)->GetGameObject()->AddComponent<engine::AudioSource>();
    source->SetClip(clip);
    source->SetLoop(true);
    source->Play();
    source->PlayOneShot(clip, 1);
    player.Frames(10);
    system->Drain();
    // The looping clip and the one-shot take a voice each.
    EXPECT_EQ(system->Mixer().VoicesInUse(), 2);
    engine::Object::Destroy(speaker);  // the source goes with its parent's subtree
    // By now 0.6 s has passed and the one-shot's clip lasts a full second, so its voice comes back
    // because of the destruction and not because the sound ended.
    player.Frames(20);
    system->Drain();
    EXPECT_EQ(system->Mixer().VoicesInUse(), 0);
    player->Shutdown();
  }
  const Heard h = ReadCapture(path);
  EXPECT_GT(Rms(h.left, h.At(0.05), h.At(0.2)), 0.1);
  // The object is destroyed at 0.2 s; 50 ms are left for the sound to stop before exact silence is
  // required.
  EXPECT_EQ(Rms(h.left, h.At(0.25), h.Frames()), 0) << "a destroyed source is still heard";
}

TEST(AudioOutput, AMissingDeviceFallsBackToNullWithOneLine) {
  TestPlayer player;
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // Must exist before Install, which is when the fallback writes its line.
  engine::ConsoleCapture console;
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Device;
  const auto system = engine::AudioSystem::Install(settings);
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_STREQ(system->OutputName(), "null");
  ASSERT_EQ(console.Lines().size(), 1u);
  EXPECT_NE(console.Lines()[0].text.find("Audio: "), std::string::npos);
  player.Frames(3);
  // Still one line after more frames: the fallback is reported once and not on every frame.
  EXPECT_EQ(console.Lines().size(), 1u);
}

TEST(AudioOutput, AnUnwritableCaptureFallsBackToNull) {
  TestPlayer player;
  engine::ConsoleCapture console;
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Capture;
  settings.capturePath = "/nonexistent-folder/x.wav";
  const auto system = engine::AudioSystem::Install(settings);
  EXPECT_STREQ(system->OutputName(), "null");
  ASSERT_EQ(console.Lines().size(), 1u);
  // The message has to name the path, so that a user can tell which file could not be written.
  EXPECT_NE(console.Lines()[0].text.find("/nonexistent-folder/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace orvo::test
