/*
 * Plays generated tones through the music and sound players inside a test game, then checks both
 * their bookkeeping and what was really heard. A test writes files into the game's packaged or
 * writable folder, makes player calls, and runs frames so that loads finish and time passes. It
 * then shuts the game down and measures the captured WAV by frequency and RMS. Times noted with
 * Now() become sample positions through the capture's At(), so they line up with game time.
 * Reading the capture ends the game, so it comes after the last call that needs a running player.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/DefaultScenes.h"
#include "core/Logger.h"
#include "engine/audio/AudioSystem.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/TypeRegistry.h"
#include "media/AudioMeasure.h"
#include "media/OVAudioPlayerAndroid.h"
#include "media/OVAudioPlayerEngine.h"
#include "media/SoundManager.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace orvo::test {
namespace {

using Orvo::MusicPlayerState;
using Orvo::OVAudioPlayerAndroid;

// Used to make the tones and to measure frequencies in the capture, so the measured hertz are
// right while the capture has this same rate.
constexpr int kRate = 48000;
// Game seconds per frame: 50 frames make one second. The frame counts and time windows below
// depend on it.
constexpr double kStep = 0.02;

// A game whose packaged assets hold tones, with its audio captured to a WAV file.
class SoundFixture : public ::testing::Test {
 protected:
  // Installs the capture before the test body asks for a player. The path lies in the game's own
  // folder, and Captured() builds the same path again to read it.
  void SetUp() override {
    Orvo::Logger::LogLevel = 1;
    engine::AudioSettings settings;
    settings.output = engine::AudioSettings::Output::Capture;
    settings.capturePath = (player.Game().Path() / "heard.wav").string();
    system = engine::AudioSystem::Install(settings);
  }
  // The log level is static and outlives the test, so it is set to 0 for whatever runs next in the
  // process.
  void TearDown() override { Orvo::Logger::LogLevel = 0; }

  void Packaged(const std::string& name, const std::string& bytes) {
    player.Game().Write("Assets/StreamingAssets/" + name, bytes);
  }
  // Files here take precedence over packaged files of the same name, which
  // AWritableCopyWinsOverThePackagedOne checks.
  void Writable(const std::string& name, const std::string& bytes) {
    player.Game().Write("files/0/" + name, bytes);
  }
  // The length is turned into whole sample frames: 0.5 s gives 24000. The peak of 0.8 is the
  // figure that the RMS checks start from.
  static std::string Wave(double seconds, double hz) {
    return MakeToneWave(1, kRate, static_cast<int>(seconds * kRate), hz, 0.8);
  }
  static std::string Ogg(double seconds, double hz) {
    return MakeToneOgg(2, kRate, static_cast<int64_t>(seconds * kRate), hz, 0.8);
  }
  // Runs frames and waits until the capture has caught up with game time.
  void Frames(int count) {
    player.Frames(count);
    system->Drain();
  }
  // Shuts the game down first so that the file is complete when it is read. Anything a test wants
  // from the player or from Now() has to be taken before this call.
  orvo::test::Heard Captured() {
    player->Shutdown();
    return ReadCapture((player.Game().Path() / "heard.wav").string());
  }
  // The cast is needed because the game is reached through a non-const TestPlayer; the time is
  // only read. Unscaled time is what At() is given.
  double Now() const { return const_cast<TestPlayer&>(player)->TimeValues().unscaledTime; }

  // Declared before the audio system, so on destruction the fixture's hold on the system is
  // released first and the game goes last.
  TestPlayer player{kStep};
  std::shared_ptr<engine::AudioSystem> system;
};

class SoundManagerTest : public SoundFixture {
 protected:
  // Casting to a reference makes a player of another type throw std::bad_cast, which fails the
  // test at once instead of handing on a null pointer.
  OVAudioPlayerAndroid& Android() {
    return dynamic_cast<OVAudioPlayerAndroid&>(*Orvo::SoundManager::Instance()->GetAudioPlayer());
  }
};

TEST_F(SoundManagerTest, ThePlayerLivesOnAnAudioObjectUnderTheManager) {
  Orvo::SoundManager* manager = Orvo::SoundManager::Instance();
  Orvo::IAudioPlayer* audio = manager->GetAudioPlayer();
  ASSERT_NE(audio, nullptr);
  EXPECT_NE(dynamic_cast<OVAudioPlayerAndroid*>(audio), nullptr);
  EXPECT_EQ(audio->GetGameObject()->Name(), "Audio");
  EXPECT_EQ(audio->GetTransform()->Parent(), manager->GetTransform());
  manager->Dispose();
  EXPECT_EQ(manager->GetAudioPlayer(), audio);  // the player stays in place
}

TEST_F(SoundManagerTest, ASoundIsHeardAtItsFrequencyAndVolume) {
  Packaged("sfx/beep.wav", Wave(0.5, 440));
  OVAudioPlayerAndroid& audio = Android();
  // A pool size of 0 is accepted and the sound still loads; a negative size is what gets refused,
  // as a later test shows.
  audio.PreLoadSounds({"sfx/beep.wav"}, 0);
  audio.PlaySound("sfx/beep.wav", false);  // not loaded yet: nothing
  EXPECT_TRUE(audio.soundsDic.empty());
  EXPECT_EQ(audio.loadingProcessDic.size(), 1u);
  // One frame completes the load: the name leaves loadingProcessDic and gets an id in
  // soundFileIdsDic. From here on PlaySound has something to play.
  Frames(1);
  ASSERT_EQ(audio.soundFileIdsDic.count("sfx/beep.wav"), 1u);
  EXPECT_TRUE(audio.loadingProcessDic.empty());
  const double start = Now();
  audio.PlaySound("sfx/beep.wav", true);
  audio.SetSoundVolume("sfx/beep.wav", 0.5f);
  Frames(50);
  const orvo::test::Heard h = Captured();
  // Exact silence up to the start also shows that the PlaySound made before loading was dropped,
  // not put off until the load finished.
  EXPECT_EQ(Rms(h.left, 0, h.At(start)), 0);
  // Leaves 50 ms out at each end of the half-second tone, so that its start and end do not disturb
  // the measurement.
  const size_t from = h.At(start + 0.05), to = h.At(start + 0.45);
  EXPECT_NEAR(ToneFrequency(h.left, from, to, kRate), 440, 2);
  // A peak of 0.8 at volume 0.5 is 0.4, which for a sine is an RMS of about 0.283.
  EXPECT_NEAR(Rms(h.left, from, to), SineRms(0.8 * 0.5), 0.01);
  EXPECT_NEAR(Rms(h.right, from, to), SineRms(0.8 * 0.5), 0.01);
  // It played once, as PlaySound always does; the loop argument is not used.
  EXPECT_EQ(Rms(h.left, h.At(start + 0.55), h.Frames()), 0);
}

TEST_F(SoundManagerTest, AWritableCopyWinsOverThePackagedOne) {
  // The two copies differ in pitch, so the frequency heard tells which one was opened: 440 Hz for
  // the writable file, 880 Hz for the packaged one.
  Packaged("sfx/beep.wav", Wave(0.5, 880));
  Writable("sfx/beep.wav", Wave(0.5, 440));
  Packaged("bgm/theme.ogg", Ogg(0.5, 880));
  Writable("bgm/theme.ogg", Ogg(0.5, 330));
  OVAudioPlayerAndroid& audio = Android();
  audio.PreLoadSounds({"sfx/beep.wav"}, 1);
  Frames(1);
  const double start = Now();
  audio.PlaySound("sfx/beep.wav", false);
  audio.Play("bgm/theme.ogg", false, 0);
  audio.SetVolume(0, 0);  // still loading: ignored
  Frames(1);
  audio.SetVolume(0, 0.0f);  // silent from here on: hear the sound alone first
  Frames(30);
  const orvo::test::Heard h = Captured();
  // The music may sound for about a frame before its volume drops to 0, so the window opens at 0.1
  // s, well after that, and closes before the half-second sound ends.
  EXPECT_NEAR(ToneFrequency(h.left, h.At(start + 0.1), h.At(start + 0.45), kRate), 440, 2);
}

TEST_F(SoundManagerTest, PreloadMakesAPoolOnlyForSomethingToLoad) {
  Packaged("a.wav", Wave(0.1, 440));
  OVAudioPlayerAndroid& audio = Android();
  // An empty list and a negative pool size are both refused without starting a load.
  audio.PreLoadSounds({}, 0);
  audio.PreLoadSounds({"a.wav"}, -1);
  EXPECT_TRUE(audio.loadingProcessDic.empty());
  std::vector<std::string> five;
  for (int i = 0; i < 5; ++i) {
    five.push_back("s" + std::to_string(i) + ".wav");
    // One-second tones at 200, 300, 400, 500 and 600 Hz. Different pitches keep the streams from
    // cancelling or doubling each other, and the low peak of 0.3 leaves room for two at once.
    Packaged(five.back(), MakeToneWave(1, kRate, kRate, 200 + 100 * i, 0.3));
  }
  audio.PreLoadSounds(five, 2);
  EXPECT_EQ(audio.loadingProcessDic.size(), 5u);
  Frames(1);
  EXPECT_EQ(audio.soundFileIdsDic.size(), 5u);
  for (const std::string& name : five)
    audio.PlaySound(name, false);
  Frames(1);
  // A pool of two streams: the three earlier playbacks gave way to the last two.
  const double start = Now();
  Frames(10);
  const orvo::test::Heard h = Captured();
  const size_t from = h.At(start), to = h.At(start + 0.2);
  // The survivors, 500 and 600 Hz, both fit whole cycles into 0.2 s, so their powers add: √2 ×
  // 0.212 is 0.3. All five together would give about 0.47.
  EXPECT_NEAR(Rms(h.left, from, to), std::sqrt(2.0) * SineRms(0.3), 0.01);
}

TEST_F(SoundManagerTest, PlayingASoundAgainKeepsOnlyTheSecondStream) {
  Packaged("a.wav", Wave(1.0, 440));
  OVAudioPlayerAndroid& audio = Android();
  // Four streams leave room for both playbacks of the same file; with a pool of one, the second
  // would push out the first.
  audio.PreLoadSounds({"a.wav"}, 4);
  Frames(1);
  audio.PlaySound("a.wav", false);
  const int first = audio.soundsDic.at("a.wav");
  Frames(5);
  // soundsDic holds one stream id for each name, so this play overwrites the first id. The first
  // stream runs on, but StopSound by name can no longer reach it.
  audio.PlaySound("a.wav", false);
  const int second = audio.soundsDic.at("a.wav");
  EXPECT_NE(first, second);
  audio.StopSound("a.wav");
  EXPECT_EQ(audio.soundsDic.count("a.wav"), 0u);
  Frames(1);
  const double start = Now();
  Frames(10);
  // The first playback goes on alone.
  const orvo::test::Heard h = Captured();
  // One tone at full volume has an RMS of about 0.566. Silence would mean that the stop had
  // reached both streams, a higher level that it had reached neither.
  EXPECT_NEAR(Rms(h.left, h.At(start), h.At(start + 0.2)), SineRms(0.8), 0.01);
}

TEST_F(SoundManagerTest, SetSoundLoopMakesTheRunningStreamLoop) {
  Packaged("a.wav", Wave(0.2, 440));
  OVAudioPlayerAndroid& audio = Android();
  audio.PreLoadSounds({"a.wav"}, 1);
  Frames(1);
  const double start = Now();
  audio.PlaySound("a.wav", true);
  // The loop argument of PlaySound has no effect, so looping is switched on for the stream that
  // the call has just started.
  audio.SetSoundLoop("a.wav", true);
  Frames(40);
  const orvo::test::Heard h = Captured();
  // The clip lasts 0.2 s, so this window falls in its third and fourth time round. 440 Hz fits 88
  // whole cycles into the clip, so the joins do not change the level.
  EXPECT_NEAR(Rms(h.left, h.At(start + 0.5), h.At(start + 0.75)), SineRms(0.8), 0.01);
}

// The tone plays for 0.1 s, rests for 0.2 s, plays for 0.2 s, rests for 0.1 s and plays for 0.1 s.
// That uses 0.4 s of a one-second file, so a silent stretch cannot come from the sound having run
// out.
TEST_F(SoundManagerTest, PauseAndResumeOfSounds) {
  Packaged("a.wav", Wave(1.0, 440));
  OVAudioPlayerAndroid& audio = Android();
  audio.PreLoadSounds({"a.wav"}, 1);
  Frames(1);
  audio.PlaySound("a.wav", false);
  Frames(5);
  audio.PauseAllSounds();
  const double paused = Now();
  Frames(10);
  audio.ResumeAllSounds();
  const double resumed = Now();
  Frames(10);
  audio.PauseSound("a.wav");
  const double pausedAgain = Now();
  Frames(5);
  audio.ResumeSound("a.wav");
  Frames(5);
  const orvo::test::Heard h = Captured();
  EXPECT_EQ(Rms(h.left, h.At(paused), h.At(resumed)), 0);
  // The full level is about 0.566; asking for more than 0.5 allows for a small gap where playback
  // takes up again.
  EXPECT_GT(Rms(h.left, h.At(resumed), h.At(pausedAgain)), 0.5);
  EXPECT_EQ(Rms(h.left, h.At(pausedAgain), h.At(pausedAgain + 0.1)), 0);
  // The second pause lasts five frames, 0.1 s; one more frame is skipped to let the stream take up
  // again.
  EXPECT_GT(Rms(h.left, h.At(pausedAgain + 0.12), h.Frames()), 0.5);
}

TEST_F(SoundManagerTest, MusicLoopsAndIsHeard) {
  Packaged("bgm/loop.ogg", Ogg(0.3, 330));
  OVAudioPlayerAndroid& audio = Android();
  audio.Play("bgm/loop.ogg", true, 1);
  EXPECT_EQ(audio.musicSourceDic.at(1).playState, MusicPlayerState::Loading);
  EXPECT_EQ(audio.GetDuration("bgm/loop.ogg"), 0);  // still loading
  Frames(1);
  EXPECT_EQ(audio.musicSourceDic.at(1).playState, MusicPlayerState::Playing);
  // Durations are in milliseconds and are asked for by file name, not by player number. Before the
  // load finishes the answer is 0.
  EXPECT_EQ(audio.GetDuration("bgm/loop.ogg"), 300);
  const double start = Now();
  // Comes after the frame that finishes the load, because a volume set on a loading player is
  // ignored.
  audio.SetVolume(1, 0.5f);
  Frames(60);  // four times round
  EXPECT_TRUE(audio.IsPlaying(1));
  EXPECT_TRUE(audio.IsLoop(1));
  const int position = audio.GetCurrentPosition(1);
  EXPECT_GE(position, 0);
  // The position counts within the track, not over all rounds: after 1.2 s of play it is still
  // below 300.
  EXPECT_LT(position, 300);
  const orvo::test::Heard h = Captured();
  const size_t from = h.At(start + 0.05), to = h.At(start + 1.15);
  // The window crosses the joins at about 0.3, 0.6 and 0.9 s. 330 Hz fits 99 whole cycles into the
  // track, so looping without a gap keeps the frequency steady.
  EXPECT_NEAR(ToneFrequency(h.left, from, to, kRate), 330, 2);
  EXPECT_NEAR(Rms(h.left, from, to), SineRms(0.8 * 0.5), 0.02);
}

// ---- the music players' state machine ----

struct MusicStep {
  // Is given the player under test; the rows act on player 1, the one whose record is checked at
  // the end.
  std::function<void(OVAudioPlayerAndroid&)> act;
  int frames;  // frames run after the act
};
// One row of the table: the steps run in order in a fresh game, and the remaining fields say how
// player 1 and the loaded tracks must look afterwards.
struct MusicCase {
  // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<MusicStep> steps;
  MusicPlayerState state;  // of player 1
  std::string musicName;
  bool playing;                     // IsPlaying(1)
  // Compared as a list, so the names must stand in the order in which musicsDic is walked.
  std::vector<std::string> loaded;  // musicsDic's names
};

// Loops by default, so that the half-second tracks do not run out while a row is still at work.
void PlayOn1(OVAudioPlayerAndroid& a, const char* name, bool loop = true) {
  a.Play(name, loop, 1);
}

// Builds on SoundFixture rather than on SoundManagerTest, which is why the test below makes the
// cast to the Android player itself.
class MusicStates : public SoundFixture, public ::testing::WithParamInterface<MusicCase> {};

TEST_P(MusicStates, FollowTheTable) {
  Packaged("a.ogg", Ogg(0.5, 330));
  Packaged("b.ogg", Ogg(0.5, 440));
  auto& audio =
      dynamic_cast<OVAudioPlayerAndroid&>(*Orvo::SoundManager::Instance()->GetAudioPlayer());
  for (const MusicStep& step : GetParam().steps) {
    step.act(audio);
    Frames(step.frames);
  }
  const Orvo::VirtualMusicPlayer* record = audio.GetMusicPlayer(1, false);
  ASSERT_NE(record, nullptr);
  // Checked before IsPlaying() is called, because that lookup can itself reset a record whose
  // track is gone.
  EXPECT_EQ(record->playState, GetParam().state);
  EXPECT_EQ(record->musicName, GetParam().musicName);
  EXPECT_EQ(audio.IsPlaying(1), GetParam().playing);
  std::vector<std::string> loaded;
  for (const auto& [name, id] : audio.musicsDic)
    loaded.push_back(name);
  EXPECT_EQ(loaded, GetParam().loaded);
}

// The number after each act is its frames: 0 leaves a fresh load pending, 1 completes it. For the
// ended track, 40 frames are 0.8 s, longer than its 0.5 s. An ended or released track clears the
// player's name, while Stop keeps it; ending leaves the file loaded, while Release removes it. A
// paused player still counts as Playing. When two plays follow each other without a frame between,
// the later one gets the player, though both files stay loaded.
INSTANTIATE_TEST_SUITE_P(
    Music, MusicStates,
    ::testing::Values(
        MusicCase{"PlayLoadsThenStarts",
                  {{[](auto& a) { PlayOn1(a, "a.ogg"); }, 1}},
                  MusicPlayerState::Playing,
                  "a.ogg",
                  true,
                  {"a.ogg"}},
        MusicCase{"LoadingUntilTheFrameAfter",
                  {{[](auto& a) { PlayOn1(a, "a.ogg"); }, 0}},
                  MusicPlayerState::Loading,
                  "a.ogg",
                  false,
                  {}},
        MusicCase{"TheLatestPlayWins",
                  {{[](auto& a) { PlayOn1(a, "b.ogg"); }, 1},
                   {[](auto& a) { a.Stop(1); }, 0},
                   {[](auto& a) { PlayOn1(a, "a.ogg"); }, 0},
                   {[](auto& a) { PlayOn1(a, "b.ogg"); }, 1}},
                  MusicPlayerState::Playing,
                  "b.ogg",
                  true,
                  {"a.ogg", "b.ogg"}},
        MusicCase{"StopKeepsTheName",
                  {{[](auto& a) { PlayOn1(a, "a.ogg"); }, 1}, {[](auto& a) { a.Stop(1); }, 0}},
                  MusicPlayerState::None,
                  "a.ogg",
                  false,
                  {"a.ogg"}},
        MusicCase{"PausedStillPlaysForThePackage",
                  {{[](auto& a) { PlayOn1(a, "a.ogg"); }, 1}, {[](auto& a) { a.Pause(1); }, 5}},
                  MusicPlayerState::Playing,
                  "a.ogg",
                  true,
                  {"a.ogg"}},
        MusicCase{"AnEndedTrackResetsThePlayer",
                  {{[](auto& a) { PlayOn1(a, "a.ogg", false); }, 40}},
                  MusicPlayerState::None,
                  "",
                  false,
                  {"a.ogg"}},
        MusicCase{"AReleasedTrackResetsThePlayer",
                  {{[](auto& a) { PlayOn1(a, "a.ogg"); }, 1},
                   {[](auto& a) { a.Release(std::vector<std::string>{"a.ogg"}); }, 0}},
                  MusicPlayerState::None,
                  "",
                  false,
                  {}},
        MusicCase{"ResumeAfterPausePlaysOn",
                  {{[](auto& a) { PlayOn1(a, "a.ogg"); }, 1},
                   {[](auto& a) { a.PauseAll(); }, 2},
                   {[](auto& a) { a.ResumeAll(); }, 1}},
                  MusicPlayerState::Playing,
                  "a.ogg",
                  true,
                  {"a.ogg"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(SoundManagerTest, PlayingAnotherTrackStopsTheFirstAtItsStart) {
  Packaged("a.ogg", Ogg(2.0, 330));
  Packaged("b.ogg", Ogg(2.0, 440));
  OVAudioPlayerAndroid& audio = Android();
  audio.Play("a.ogg", true, 1);
  audio.Play("b.ogg", true, 2);
  Frames(10);
  const int a = audio.musicsDic.at("a.ogg");
  // The file is already loaded for player 2, so player 1 takes over its id at once, with no frame
  // spent on loading.
  audio.Play("b.ogg", true, 1);
  EXPECT_EQ(audio.musicSourceDic.at(1).musicId, audio.musicsDic.at("b.ogg"));
  Frames(1);
  // The first track was paused and sought to 0: it is still loaded and reads as at its start.
  audio.musicSourceDic[3] = Orvo::VirtualMusicPlayer{"a.ogg", a, MusicPlayerState::Playing};
  // Player 1 now points at the other track, so a record made by hand is the way to ask for the
  // first one's position. After ten frames of play it would be above 0 had the track not been
  // sought back.
  EXPECT_EQ(audio.GetCurrentPosition(3), 0);
}

TEST_F(SoundManagerTest, APlayerNeverUsedAnswersNothing) {
  OVAudioPlayerAndroid& audio = Android();
  EXPECT_EQ(audio.GetCurrentPosition(9), 0);
  EXPECT_FALSE(audio.IsPlaying(9));
  EXPECT_FALSE(audio.IsLoop(9));
  audio.Stop(9);
  audio.Pause(9);
  audio.Resume(9);
  audio.SetVolume(9, 1);
  audio.SeekTo(9, 10);
  audio.SetLoop(9, true);
  // Questions about an unknown number are answered with 0 or false and commands do nothing. None
  // of them may add a record as a side effect.
  EXPECT_TRUE(audio.musicSourceDic.empty());
}

TEST_F(SoundManagerTest, SeekAndPositionInMilliseconds) {
  Packaged("a.ogg", Ogg(3.0, 330));
  OVAudioPlayerAndroid& audio = Android();
  audio.Play("a.ogg", false, 0);
  Frames(1);
  audio.SeekTo(0, 1500);
  // The new position can be read at once, before another frame runs.
  EXPECT_EQ(audio.GetCurrentPosition(0), 1500);
  Frames(25);  // half a second
  // 25 frames add 500 ms to the 1500. The tolerance of 25 ms is just over one frame of 20 ms.
  EXPECT_NEAR(audio.GetCurrentPosition(0), 2000, 25);
  audio.SetLoop(0, true);
  EXPECT_TRUE(audio.IsLoop(0));
}

TEST_F(SoundManagerTest, TheApplicationPausePausesMusicAndLogs) {
  Packaged("a.ogg", Ogg(2.0, 330));
  OVAudioPlayerAndroid& audio = Android();
  audio.Play("a.ogg", true, 0);
  Frames(2);
  engine::ConsoleCapture console;
  player->PostApplicationPause(true);
  // The pause is posted, so a frame is run to let it take effect before the held position is
  // noted.
  Frames(1);
  const int held = audio.GetCurrentPosition(0);
  Frames(10);
  EXPECT_EQ(audio.GetCurrentPosition(0), held);
  player->PostApplicationPause(false);
  Frames(10);
  // Ten frames are 200 ms; 150 allows for the time that the posted resume takes to act.
  EXPECT_GT(audio.GetCurrentPosition(0), held + 150);
  int logged = 0;
  for (const auto& line : console.Lines())
    logged += line.text.find("Pause Playing Music!") != std::string::npos;
  // The same text is counted twice over one pause and one resume.
  EXPECT_EQ(logged, 2);
}

TEST_F(SoundManagerTest, DisposeFreesTracksAndSounds) {
  Packaged("a.ogg", Ogg(0.5, 330));
  Packaged("s.wav", Wave(0.5, 440));
  OVAudioPlayerAndroid& audio = Android();
  audio.PreLoadSounds({"s.wav"}, 1);
  audio.Play("a.ogg", true, 0);
  Frames(1);
  Orvo::SoundManager::Instance()->Dispose();
  EXPECT_TRUE(audio.musicsDic.empty());
  EXPECT_TRUE(audio.soundFileIdsDic.empty());
  // With the file ids freed, this finds nothing to play and so records no stream.
  audio.PlaySound("s.wav", false);
  EXPECT_TRUE(audio.soundsDic.empty());
  EXPECT_FALSE(audio.IsPlaying(0));  // the track is gone: the lookup resets the player
  // Dispose frees the track but keeps the player's record; at() would throw if the record were
  // gone.
  EXPECT_EQ(audio.musicSourceDic.at(0).playState, MusicPlayerState::None);
}

TEST_F(SoundManagerTest, AMissingFileIsLoggedAndNeverReported) {
  OVAudioPlayerAndroid& audio = Android();
  engine::ConsoleCapture console;
  audio.PreLoadSounds({"nothing.wav"}, 1);
  audio.Play("nothing.ogg", true, 0);
  Frames(2);
  EXPECT_TRUE(audio.soundFileIdsDic.empty());
  // A failed load does not change the state, so the player stays in Loading. The console is where
  // the failure shows, with one line for each of the two files.
  EXPECT_EQ(audio.musicSourceDic.at(0).playState, MusicPlayerState::Loading);
  EXPECT_EQ(console.Lines().size(), 2u);
}

// Runs without the capture fixture, since nothing is to be heard. Commands are accepted, questions
// are answered with 0 or false, and the game can still run frames afterwards.
TEST(AudioPlayerIOS, DoesNothing) {
  TestPlayer player;
  auto* audio = engine::GameObject::Create("Audio")->AddComponent<Orvo::OVAudioPlayerIOS>();
  audio->Init();
  audio->PreLoadSounds({"a"}, 1);
  audio->PlaySound("a", true);
  audio->Play("a", true, 0);
  EXPECT_EQ(audio->GetCurrentPosition(0), 0);
  EXPECT_EQ(audio->GetDuration("a"), 0);
  EXPECT_FALSE(audio->IsLoop(0));
  EXPECT_FALSE(audio->IsPlaying(0));
  player.Frames(2);
}

// ---- the engine player ----

class EnginePlayerTest : public SoundFixture {
 protected:
  // Builds the component directly instead of asking the SoundManager, and calls Init() before
  // handing it out. The game object holds the component, so the test does not delete it.
  Orvo::OVAudioPlayerEngine& Make() {
    auto* audio = engine::GameObject::Create("Audio")->AddComponent<Orvo::OVAudioPlayerEngine>();
    audio->Init();
    return *audio;
  }
};

TEST_F(EnginePlayerTest, MusicSourcesLoopFromTheStart) {
  Packaged("a.ogg", Ogg(0.3, 330));
  Orvo::OVAudioPlayerEngine& audio = Make();
  // Source 0 answers before anything has been played on it, and its loop flag is already on.
  // Number 5 has no source, and stopping it does not create one.
  EXPECT_TRUE(audio.IsLoop(0));
  EXPECT_FALSE(audio.IsPlaying(0));
  EXPECT_FALSE(audio.IsPlaying(5));
  audio.Stop(5);
  EXPECT_EQ(audio.musicSourceDic.count(5), 0u);
  audio.Play("a.ogg", false, 0);  // still loops
  Frames(30);
  // 30 frames are 0.6 s, twice the length of the track, so it can still be playing only if it
  // looped. The same wait after SetLoop(0, false) is long enough for it to end.
  EXPECT_TRUE(audio.IsPlaying(0));
  audio.SetLoop(0, false);
  audio.Play("a.ogg", false, 0);
  Frames(30);
  EXPECT_FALSE(audio.IsPlaying(0));
}

TEST_F(EnginePlayerTest, PositionsAreWholeMilliseconds) {
  Packaged("a.ogg", Ogg(3.0, 330));
  Orvo::OVAudioPlayerEngine& audio = Make();
  audio.Play("a.ogg", false, 2);
  // No frame is run first: this player can seek as soon as Play returns, whereas the Android one
  // has to finish loading.
  audio.SeekTo(2, 1500);
  EXPECT_EQ(audio.GetCurrentPosition(2), 1500);
  audio.musicSourceDic.at(2)->SetTime(1.2345);
  // 1.2345 s is 1234.5 ms, and the fraction is dropped.
  EXPECT_EQ(audio.GetCurrentPosition(2), 1234);
  EXPECT_EQ(audio.GetDuration("a.ogg"), 3000);
  EXPECT_EQ(audio.GetDuration("missing.ogg"), 0);
}

TEST_F(EnginePlayerTest, PauseAllLeavesSoundsPlaying) {
  Packaged("a.ogg", Ogg(1.0, 330));
  Packaged("s.wav", Wave(1.0, 440));
  Orvo::OVAudioPlayerEngine& audio = Make();
  audio.PreLoadSounds({"s.wav"}, 0);
  audio.Play("a.ogg", true, 0);
  // Silences the music so that the 440 Hz measured below comes from the sound.
  audio.SetVolume(0, 0.0f);
  const double start = Now();
  audio.PlaySound("s.wav", false);
  audio.PauseAll();
  // 0.4 s with the music paused; the window measured below ends at 0.35 s, inside this stretch.
  Frames(20);
  EXPECT_FALSE(audio.IsPlaying(0));
  audio.ResumeAll();
  EXPECT_TRUE(audio.IsPlaying(0));
  const orvo::test::Heard h = Captured();
  EXPECT_NEAR(ToneFrequency(h.left, h.At(start + 0.05), h.At(start + 0.35), kRate), 440, 2);
}

}  // namespace
}  // namespace orvo::test

namespace orvo::test {
namespace {

TEST(MediaTypes, ScenesAndTemplatesCanHoldTheMediaComponents) {
  TestPlayer player;
  // Has to come before the components are added, because they are looked up by their registered
  // names.
  Orvo::RegisterFrameworkTypes();
  engine::GameObject* object = engine::GameObject::Create("Holder");
  for (const char* name : {"AudioSource", "VideoTexturePlayer", "OVAudioPlayerAndroid",
                           "OVAudioPlayerEngine", "OVAudioPlayerIOS", "OVVideoPlayer"}) {
    SCOPED_TRACE(name);
    engine::Component* component = object->AddComponent(name);
    ASSERT_NE(component, nullptr);
    // typeid of the dereferenced pointer gives the object's real class, so a name registered for a
    // different class is caught here.
    EXPECT_EQ(engine::TypeRegistry::SimpleName(typeid(*component)), name);
  }
}

}  // namespace
}  // namespace orvo::test
