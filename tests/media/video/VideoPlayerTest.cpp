/*
 * Checks video at two levels: the engine component that decodes a file into a picture on its own
 * clock, and the framework player built on it, which finds files by name, keeps a status and
 * reports events. The colour on screen tells which half of the test clip is showing. Loading takes
 * a varying number of frames, so tests run frames until a condition holds or a limit is reached,
 * and then check the condition themselves. The framework tests read the player's status and file
 * name, the collected event strings and the console.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "engine/audio/AudioSystem.h"
#include "engine/console/Console.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoTexturePlayer.h"
#include "media/AudioMeasure.h"
#include "media/MovieManager.h"
#include "media/OVVideoPlayer.h"
#include "render/UIFixture.h"
#include "threads/ThreadManager.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;
using Orvo::OVVideoPlayer;

// A two-second clip at 10 frames a second, 64 × 64: red for a second, then green, with a
// 440 Hz tone as its sound; made once by the ffmpeg program.
class VideoFiles {
 public:
  // The clips are made on the first call and shared by the later tests in the process, since
  // running the encoder for each test would be slow.
  static const VideoFiles& Get() {
    static const VideoFiles files;
    return files;
  }
  // Filled in the constructor's body, because dir is declared after them and is constructed later
  // than they are.
  fs::path clip, silent;
  TempDir dir;

 private:
  VideoFiles() {
    clip = dir.Path() / "clip.mp4";
    silent = dir.Path() / "silent.mkv";
    const std::string colours =
        "-f lavfi -i color=c=red:s=64x64:r=10:d=1 -f lavfi -i color=c=lime:s=64x64:r=10:d=1 ";
    // Joins inputs 0 and 1, the red and the green second, one after the other into a single
    // picture stream.
    const std::string concat = "-filter_complex \"[0:v][1:v]concat=n=2:v=1:a=0[v]\" -map \"[v]\" ";
    // The tone is the third input on the command line, so it has number 2, which is what -map 2:a
    // picks. Changing the order of the inputs means changing these numbers.
    Make("ffmpeg -v error -y " + colours +
         "-f lavfi -i sine=frequency=440:duration=2:sample_rate=48000 " + concat +
         "-map 2:a -c:v mpeg4 -q:v 2 -pix_fmt yuv420p -c:a aac -shortest " + clip.string());
    // No sound, and a picture format that needs converting.
    Make("ffmpeg -v error -y " + colours + concat + "-c:v ffv1 -pix_fmt yuv444p " +
         silent.string());
  }
  // Records a failure without stopping, and it counts against whichever test asked for the clips
  // first. Later tests then meet a missing file.
  static void Make(const std::string& command) {
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not run: " << command;
  }
};

// ---- the package player and its decoder ----

struct Scene {
  UIFixture ui{100, 200};
  engine::RawImage* image = nullptr;
  engine::VideoTexturePlayer* video = nullptr;

  explicit Scene(double /*unused*/ = 0) {
    engine::GameObject* object = ui.Ui("Video", {0, 0}, {40, 40});
    image = object->AddComponent<engine::RawImage>();
    video = object->AddComponent<engine::VideoTexturePlayer>();
    // The object is its own target: the video is shown by the raw image beside the player.
    video->SetTargets({object});
  }
  // The colour in the middle of the video as a player sees it.
  uint32_t Seen() {
    const engine::Snapshot shot = ui.render->Capture();
    // With this variable set, each picture looked at is also kept as a PNG. The counter is static,
    // so names go on counting from scene to scene and do not overwrite each other within a run.
    if (const char* dir = std::getenv("ORVO_MEDIA_SNAPSHOTS")) {
      static int n = 0;
      shot.WritePng(std::string(dir) + "/video-" + std::to_string(n++) + ".png");
    }
    // The centre of the 100 × 200 screen.
    return shot.PixelAt(50, 100);
  }
  // Tests the condition before each frame, so it runs none if the condition already holds. It
  // gives up silently at the limit, so callers must check the result afterwards.
  void FramesUntil(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit && !done(); ++i)
      ui.player.Frames(1);
  }
};

// Red is in the top byte, then green, then blue; the lowest byte is not looked at. The wide limits
// allow for what encoding and colour conversion do to a pure colour.
bool Red(uint32_t rgba) {
  return (rgba >> 24) > 200 && ((rgba >> 16) & 0xFF) < 60 && ((rgba >> 8) & 0xFF) < 60;
}
bool Green(uint32_t rgba) {
  return (rgba >> 24) < 60 && ((rgba >> 16) & 0xFF) > 200 && ((rgba >> 8) & 0xFF) < 60;
}

TEST(VideoTexture, PlaysItsFramesOnItsClockAndEndsOnce) {
  // Runs the same checks on both files, so that playback is covered with and without a sound track
  // and for two pixel formats.
  for (const fs::path& file : {VideoFiles::Get().clip, VideoFiles::Get().silent}) {
    SCOPED_TRACE(file.filename().string());
    Scene scene;
    int ready = 0, ended = 0;
    scene.video->OnReady([&ready] { ++ready; });
    scene.video->OnEnd([&ended] { ++ended; });
    scene.video->Load("file://" + file.string());
    scene.FramesUntil([&] { return ready > 0; });
    ASSERT_EQ(ready, 1);
    EXPECT_NEAR(scene.video->DurationMs(), 2000, 50);
    EXPECT_TRUE(Red(scene.Seen())) << std::hex << scene.Seen();  // the first picture, not playing
    scene.video->Play();
    // Half a second is the middle of the red part and 1.5 s the middle of the green one, so being
    // a few pictures off does not change the colour.
    scene.FramesUntil([&] { return scene.video->Time() >= 0.5; });
    EXPECT_TRUE(Red(scene.Seen())) << std::hex << scene.Seen();
    scene.FramesUntil([&] { return scene.video->Time() >= 1.5; });
    EXPECT_TRUE(Green(scene.Seen())) << std::hex << scene.Seen();
    scene.FramesUntil([&] { return ended > 0; });
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(scene.video->IsPlaying());
    // More frames after the end, to show that the end is not reported again.
    scene.ui.player.Frames(20);
    EXPECT_EQ(ended, 1);
  }
}

TEST(VideoTexture, FallsBehindByDroppingFramesNotQueueingThem) {
  // A third of a second a frame against ten pictures a second: three fall due at each step and
  // only the newest is shown.
  TestPlayer player(1.0 / 3.0);
  engine::GameObject* object =
      engine::GameObject::Create("Video", engine::GameObject::TransformKind::Rect);
  object->AddComponent<engine::RawImage>();
  auto* video = object->AddComponent<engine::VideoTexturePlayer>();
  video->SetTargets({object});
  // Starts the clip as soon as it is loaded, so no Play call is needed.
  video->SetAutoPlay(true);
  int ended = 0;
  video->OnEnd([&ended] { ++ended; });
  video->Load("file://" + VideoFiles::Get().clip.string());
  // Twelve steps are four seconds of game time, twice the length of the clip, which leaves some
  // for loading.
  for (int i = 0; i < 12 && ended == 0; ++i)
    player.Frames(1);
  EXPECT_EQ(ended, 1);
  // The clip has 20 pictures. Showing one of every three that fall due drops about 13, so 10 is a
  // cautious lower limit.
  EXPECT_GE(video->DroppedFrames(), 10);
  // What was shown last is the last picture: green.
  EXPECT_EQ(video->PlaneY()->PixelAt(32, 32) >> 24, 145u);
}

TEST(VideoTexture, ALoopingVideoEndsEachTimeRound) {
  Scene scene;
  int ended = 0;
  scene.video->OnEnd([&ended] { ++ended; });
  scene.video->SetLoop(true);
  scene.video->SetAutoPlay(true);
  scene.video->Load("file://" + VideoFiles::Get().silent.string());
  scene.FramesUntil([&] { return ended == 2; }, 400);
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(scene.video->IsPlaying());
  scene.FramesUntil([&] { return scene.video->Time() >= 0.3; });
  // The clock starts again with each round. Had it run on, the wait would have ended at once on a
  // late picture, and the colour would be green.
  EXPECT_TRUE(Red(scene.Seen()));
}

TEST(VideoTexture, ADamagedOrMissingFileReportsAnError) {
  TempDir dir;
  std::ifstream in(VideoFiles::Get().clip, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // XOR with a non-zero value changes every byte it touches, so a third of the file is wrong while
  // its length stays the same.
  for (size_t i = 0; i < bytes.size(); i += 3)
    bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  const fs::path damaged = dir.Write("damaged.mp4", bytes);
  // Keeps the first 40 bytes, so the file exists but breaks off almost at once. The third case
  // below names a file that is not written at all.
  const fs::path truncated = dir.Write("truncated.mp4", bytes.substr(0, 40));
  for (const fs::path& file : {damaged, truncated, dir.Path() / "missing.mp4"}) {
    SCOPED_TRACE(file.filename().string());
    Scene scene;
    int errors = 0, ready = 0;
    // Counts only reports with a non-zero code, so an error reported without a code would fail the
    // test.
    scene.video->OnError([&errors](int code, int) { errors += code != 0; });
    scene.video->OnReady([&ready] { ++ready; });
    scene.video->Load("file://" + file.string());
    scene.FramesUntil([&] { return errors > 0; });
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(ready, 0);
    scene.video->Play();  // nothing to play: no fault
    scene.ui.player.Frames(3);
  }
}

TEST(VideoTexture, TheSoundTrackIsHeardThroughTheMixer) {
  Scene scene;
  engine::AudioSettings settings;
  settings.output = engine::AudioSettings::Output::Capture;
  settings.capturePath = (scene.ui.player.Game().Path() / "heard.wav").string();
  // Needs the scene first, for the folder of its game, and is done before Load so that the clip's
  // sound goes into the capture. The returned pointer is held until the test ends.
  const auto system = engine::AudioSystem::Install(settings);
  bool ready = false;
  scene.video->OnReady([&ready] { ready = true; });
  scene.video->SetAutoPlay(true);
  scene.video->Load("file://" + VideoFiles::Get().clip.string());
  scene.FramesUntil([&] { return ready; });
  const double start = scene.ui.player->TimeValues().unscaledTime;
  scene.ui.player.Frames(45);  // 1.5 s
  scene.ui.player->Shutdown();
  const Heard h = ReadCapture(settings.capturePath);
  // Skips the first 0.2 s and stops 0.3 s before the end of the run, so that only steady sound is
  // measured.
  const size_t from = h.At(start + 0.2), to = h.At(start + 1.2);
  EXPECT_NEAR(ToneFrequency(h.left, from, to, h.rate), 440, 3);
  // Asks that the tone is clearly there, not that it has an exact level.
  EXPECT_GT(Rms(h.left, from, to), 0.03);
}

// ---- the framework's video player ----

class VideoPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Orvo::Logger::LogLevel = 1;
    // Put into the videos folder, so that the tests can name the clip simply as clip.mp4.
    scene.ui.player.Game().Write("Assets/StreamingAssets/videos/clip.mp4",
                                 Read(VideoFiles::Get().clip));
    object = scene.ui.Ui("Movie", {0, 0}, {40, 40});
    // Has to be there before the player is added: without a raw image the player does not set
    // itself up.
    object->AddComponent<engine::RawImage>();
    player = object->AddComponent<OVVideoPlayer>();
    player->RegisterEvent(Callback<int, std::string>(
        std::function<void(int, std::string)>([this](int value, std::string what) {
          // Each event is kept as its word and value, for example "finish 0", so tests can compare
          // order and count as plain text.
          events.push_back(what + " " + std::to_string(value));
        })));
  }
  void TearDown() override { Orvo::Logger::LogLevel = 0; }
  // Reads in binary mode so that the bytes stay unchanged. A file that cannot be opened gives an
  // empty string.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void FramesUntil(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit && !done(); ++i)
      scene.ui.player.Frames(1);
  }
  // Matches the beginning only, so a test can wait for an event without knowing its value.
  bool Saw(const std::string& prefix) const {
    for (const std::string& e : events) {
      if (e.starts_with(prefix)) return true;
    }
    return false;
  }

  Scene scene;  // its own object is unused here
  engine::GameObject* object = nullptr;
  OVVideoPlayer* player = nullptr;
  std::vector<std::string> events;
};

TEST_F(VideoPlayerTest, PlayOfAnIdlePlayerLoadsStartsAndReportsTheLengthThenTheEndOnce) {
  engine::ConsoleCapture console;
  player->Play("clip.mp4");
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Loading);
  FramesUntil([&] { return !events.empty(); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].starts_with("length "));
  EXPECT_NEAR(player->videoLength, 2000, 50);
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Playing);
  FramesUntil([&] { return Saw("finish"); });
  EXPECT_EQ(events.back(), "finish 0");
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Idle);
  scene.ui.player.Frames(30);
  // Exactly two events, the length and the finish; 30 further frames have added nothing.
  EXPECT_EQ(events.size(), 2u);
  int loadFinish = 0, playFinish = 0;
  for (const auto& line : console.Lines()) {
    loadFinish += line.text.find("LoadFinish: clip.mp4") != std::string::npos;
    playFinish += line.text.find("OnPlayFinish clip.mp4") != std::string::npos;
  }
  EXPECT_EQ(loadFinish, 1);
  EXPECT_EQ(playFinish, 1);
}

TEST_F(VideoPlayerTest, PreLoadThenPlayStartsWithoutReloading) {
  for (const bool playBeforeReady : {false, true}) {
    SCOPED_TRACE(playBeforeReady ? "before ready" : "after ready");
    // Both rounds use the same player, so each one begins by dropping what the round before had
    // left playing.
    player->Clear();
    player->PreLoad("clip.mp4", false);
    // The file is already loading, so this does not start the load again but makes it play once it
    // is ready.
    if (playBeforeReady) player->Play("clip.mp4");
    // Relies on the order of the enum: Ready and Playing come after Loading. In the second round
    // the player may be Playing by the time it is looked at, so equality with Ready would not do.
    FramesUntil([&] { return player->videoStatus >= OVVideoPlayer::Ready; });
    if (!playBeforeReady) {
      EXPECT_EQ(player->videoStatus, OVVideoPlayer::Ready);
      player->Play("clip.mp4");
    }
    EXPECT_EQ(player->videoStatus, OVVideoPlayer::Playing);
    EXPECT_TRUE(player->videoCtrl->IsPlaying());
  }
}

TEST_F(VideoPlayerTest, AnotherFileWhilePlayingWaitsForStop) {
  scene.ui.player.Game().Write("files/0/videos/other.mp4", Read(VideoFiles::Get().silent));
  EXPECT_EQ(OVVideoPlayer::GetVideoPath("clip.mp4"), "videos/clip.mp4");
  EXPECT_TRUE(OVVideoPlayer::GetVideoPath("other.mp4").starts_with("file://"));
  EXPECT_TRUE(OVVideoPlayer::GetVideoPath("other.mp4").ends_with("/files/0/videos/other.mp4"));
  player->Play("clip.mp4");
  FramesUntil([&] { return player->videoStatus == OVVideoPlayer::Playing; });
  player->Play("other.mp4");
  // A Play for a different file is ignored while one is playing; it is not queued. After Stop the
  // same call is taken.
  EXPECT_EQ(player->mfileName, "clip.mp4");
  player->Stop();
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Idle);
  // Stop also forgets the length; -1 stands for no known length.
  EXPECT_EQ(player->videoLength, -1);
  player->Play("other.mp4");
  EXPECT_EQ(player->mfileName, "other.mp4");
  FramesUntil([&] { return player->videoStatus == OVVideoPlayer::Playing; });
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Playing);
}

TEST_F(VideoPlayerTest, ALoopingVideoReportsEachEndAndKeepsPlaying) {
  player->SetLoop(true);
  player->Play("clip.mp4");
  int finishes = 0;
  FramesUntil(
      [&] {
        // Counted afresh from the whole event list on each call, because the condition is
        // evaluated before every frame and would otherwise count old events again.
        finishes = 0;
        for (const auto& e : events)
          finishes += e == "finish 0";
        return finishes == 2;
      },
      400);
  EXPECT_EQ(finishes, 2);
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Playing);
  player->Pause();
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Paused);
  player->Resume();
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Playing);
}

TEST_F(VideoPlayerTest, ADamagedFileIsLoggedAndStaysLoadingUntilStop) {
  std::string bytes = Read(VideoFiles::Get().clip);
  bytes.resize(64);
  scene.ui.player.Game().Write("Assets/StreamingAssets/videos/bad.mp4", bytes);
  engine::ConsoleCapture console;
  player->Play("bad.mp4");
  FramesUntil([&] {
    for (const auto& line : console.Lines()) {
      if (line.text.find("OnVideoError bad.mp4") != std::string::npos) return true;
    }
    return false;
  });
  scene.ui.player.Frames(2);
  // The error is logged but leaves the status alone and sends no event. Only Stop below brings the
  // player back to Idle.
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Loading);
  EXPECT_TRUE(events.empty());
  player->PreLoad("clip.mp4", false);  // not idle: nothing
  EXPECT_EQ(player->mfileName, "bad.mp4");
  player->Play("bad.mp4");
  // Playing the file that is already loading merely notes that it should start when ready.
  EXPECT_TRUE(player->mAutoPlay);
  player->Stop();
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Idle);
}

TEST_F(VideoPlayerTest, ClearForgetsTheCallback) {
  player->Play("clip.mp4");
  // Clear also drops the callback registered in SetUp, so even the later loads that reach Playing
  // add nothing to events.
  player->Clear();
  player->Play("clip.mp4");
  player->Clear();  // the ready event of this load is never delivered
  player->PreLoad("clip.mp4", true);
  // Called when no callback is left, which has to be harmless.
  player->RemoveEvent();
  FramesUntil([&] { return player->videoStatus == OVVideoPlayer::Playing; });
  EXPECT_EQ(player->videoStatus, OVVideoPlayer::Playing);
  EXPECT_TRUE(events.empty());
}

TEST_F(VideoPlayerTest, WithoutARawImageThePlayerIsUnusable) {
  engine::GameObject* bare = scene.ui.Ui("Bare", {0, 0}, {10, 10});
  auto* lonely = bare->AddComponent<OVVideoPlayer>();
  EXPECT_FALSE(lonely->hasInit);
  // With no setup done, each of these calls must return without effect: the status stays Idle and
  // no engine video player appears on the object.
  lonely->PreLoad("clip.mp4", true);
  lonely->Play("clip.mp4");
  lonely->Pause();
  lonely->Resume();
  lonely->SetLoop(true);
  lonely->Stop();
  EXPECT_EQ(lonely->videoStatus, OVVideoPlayer::Idle);
  EXPECT_EQ(bare->GetComponent<engine::VideoTexturePlayer>(), nullptr);
  scene.ui.player.Frames(3);
  // A raw image added later makes the next Play set it up.
  bare->AddComponent<engine::RawImage>();
  lonely->Play("clip.mp4");
  EXPECT_TRUE(lonely->hasInit);
  EXPECT_EQ(lonely->videoStatus, OVVideoPlayer::Loading);
}

TEST_F(VideoPlayerTest, ThePackageOutlivesAPlayerDestroyedAlone) {
  player->Play("clip.mp4");
  // Removes only the framework's component; the engine's video player stays on the object and goes
  // on loading. The pointer must not be used after this.
  engine::Object::DestroyImmediate(player);
  FramesUntil([&] { return object->GetComponent<engine::VideoTexturePlayer>()->IsReady(); });
  // At 30 frames a second this is about 2.3 s, longer than the clip, so the end is reached while
  // the framework player is gone and must not be called.
  scene.ui.player.Frames(70);  // its end comes and goes without the player
  EXPECT_TRUE(events.empty());
}

TEST(MovieManagerTest, NeverSkipsVideo) {
  TestPlayer player;
  // Asked before the test touches Instance(), and the answer is expected to be no.
  EXPECT_FALSE(Orvo::MovieManager::IsSkipVideo());
  EXPECT_NE(Orvo::MovieManager::Instance(), nullptr);
}

}  // namespace
}  // namespace orvo::test
