// The sample UI game as a player sees it: drawn headless off-screen and compared with its stored
// reference picture, and run in a real window under a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "engine/render/RenderSystem.h"
#include "engine/render/Snapshot.h"
#include "engine/render/sdl/WindowOutput.h"
#include "orvo/HostOptions.h"
#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using engine::Snapshot;

const fs::path kExample = fs::path(ORVO_SOURCE_DIR) / "examples/ui-hello";

// Regenerate the reference with the command in README.md ("The UI example").
TEST(UiHelloExample, TheHeadlessSnapshotMatchesTheReference) {
  orvo::test::TempDir out;
  const fs::path png = out.Path() / "frame.png";
  const auto run = orvo::test::RunOrvo("run '" + kExample.string() +
                                       "' --headless --loose --frames 3 --fixed-dt 0.033 "
                                       "--snapshot '" +
                                       png.string() + "'");
  ASSERT_EQ(run.code, 0) << run.output;
  const Snapshot frame = Snapshot::ReadPng(png.string());
  const Snapshot reference = Snapshot::ReadPng((kExample / "reference.png").string());
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 1280);
  // Up to one pixel in a thousand may differ by more than a few levels (glyph edges).
  EXPECT_LE(frame.CountDifferences(reference, 8), size_t(720 * 1280 / 1000));
}

TEST(UiHelloExample, AHeadlessRunWithoutASnapshotWritesNoPicture) {
  orvo::test::TempDir out;
  const auto run = orvo::test::RunOrvo("run '" + kExample.string() +
                                       "' --headless --loose --frames 2 --screen 360x640");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_TRUE(fs::is_empty(out.Path()));
  // A snapshot follows the screen size asked for.
  const fs::path png = out.Path() / "small.png";
  ASSERT_EQ(orvo::test::RunOrvo("run '" + kExample.string() + "' --headless --loose --frames 2 " +
                                "--screen 360x640 --snapshot '" + png.string() + "'")
                .code,
            0);
  const Snapshot small = Snapshot::ReadPng(png.string());
  EXPECT_EQ(small.width, 360);
  EXPECT_EQ(small.height, 640);
}

TEST(UiHelloExample, WithoutADisplayAWindowedRunSaysSoAndRunsHeadless) {
  // SDL would fall back to a window nobody sees; the host must not count that as a display.
  const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  const auto run = orvo::test::RunOrvo("run '" + kExample.string() + "' --loose --frames 2");
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("orvo: no display to open a window on; running headless"),
            std::string::npos)
      << run.output;
}

TEST(HostRenderOptions, ScreenAndSnapshotAreParsedAndBadSizesRefused) {
  using orvo::host::ParseHostOptions;
  const auto o = ParseHostOptions({"run", "g", "--screen", "1080x2400", "--snapshot", "a.png"});
  EXPECT_EQ(o.screenWidth, 1080);
  EXPECT_EQ(o.screenHeight, 2400);
  EXPECT_EQ(o.snapshot, "a.png");
  for (const char* bad : {"1080", "0x10", "10x", "x10", "-5x10", "99999x10", "10x10x"})
    EXPECT_THROW(ParseHostOptions({"run", "g", "--screen", bad}), std::invalid_argument) << bad;
  EXPECT_NE(std::string(orvo::host::HostUsage()).find("--snapshot FILE"), std::string::npos);
}

// The window output needs a display: without one the test runs itself again under a virtual
// X server (xvfb-run), so it runs on a bare machine too.
TEST(WindowOutput, AGameRunsInAWindowThatResizesAndClosesWithZero) {
  if (std::getenv("DISPLAY") == nullptr || std::string(std::getenv("DISPLAY")).empty()) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int status = std::system(
        ("xvfb-run -a '" + self + "' --gtest_filter=WindowOutput.* > /dev/null 2>&1").c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the window test failed under xvfb-run";
    return;
  }
  orvo::test::TempDir out;
  const fs::path png = out.Path() / "window.png";
  // The frames end the run here; the window's close button is checked in the engine test below.
  const auto run = orvo::test::RunOrvo("run '" + kExample.string() +
                                       "' --loose --frames 3 --fixed-dt 0.033 --screen 360x640 "
                                       "--snapshot '" +
                                       png.string() + "'");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("running headless"), std::string::npos) << run.output;
  const Snapshot window = Snapshot::ReadPng(png.string());
  EXPECT_EQ(window.width, 360);
  EXPECT_EQ(window.height, 640);
  // The background colour of the example fills the window's corner.
  EXPECT_EQ(window.PixelAt(2, 2) >> 8, 0x171C2Bu) << std::hex << window.PixelAt(2, 2);

  // The window's close button ends the run with exit code 0.
  orvo::test::TestPlayer player;
  engine::RenderSystem render(player.Get(),
                              std::make_unique<engine::WindowOutput>("close test", 200, 300));
  player->Step();
  EXPECT_FALSE(player->QuitRequested());
  // Resizing the window changes the screen (and so every canvas's size).
  auto& output = dynamic_cast<engine::WindowOutput&>(render.Output());
  SDL_SetWindowSize(output.Window(), 240, 320);
  for (int i = 0; i < 20 && player->ScreenValues().width != 240; ++i)
    player->Step();
  EXPECT_EQ(player->ScreenValues().width, 240);
  EXPECT_EQ(player->ScreenValues().height, 320);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  player->Step();
  EXPECT_TRUE(player->QuitRequested());
  EXPECT_EQ(player->ExitCode(), 0);
}

}  // namespace
