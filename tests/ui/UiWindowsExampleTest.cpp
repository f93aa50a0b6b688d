// The windows example as a player sees it: packed, driven by its input file on virtual time,
// its snapshots after each key step compared with the stored references, and run in a real
// window under a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/Snapshot.h"
#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using engine::Snapshot;

const fs::path kExample = fs::path(ORVO_SOURCE_DIR) / "examples/ui-windows";
const char* const kSteps[] = {"01-dialog",    "02-nested",   "03-toast",       "04-home",
                              "05-listeners", "06-reopened", "07-closed-again"};

// The example copied into `dir` and packed there, so that the source tree stays as it is.
fs::path PackedCopy(const orvo::test::TempDir& dir) {
  const fs::path game = dir.Path() / "ui-windows";
  fs::create_directories(game);
  fs::copy(kExample / "Assets", game / "Assets", fs::copy_options::recursive);
  fs::copy_file(kExample / "input.txt", game / "input.txt");
  const auto pack = orvo::test::RunOrvo("pack '" + game.string() + "'");
  EXPECT_EQ(pack.code, 0) << pack.output;
  return game;
}

std::string Replay(const fs::path& game, const fs::path& shots, const std::string& extra) {
  return "run '" + game.string() + "' " + extra + " --fixed-dt 0.1 --frames 72 --input '" +
         (game / "input.txt").string() + "' -- shots=" + shots.string();
}

// Regenerate the references with the command in README.md ("The windows example").
TEST(UiWindowsExample, EveryStepsSnapshotMatchesItsReference) {
  orvo::test::TempDir dir;
  const fs::path game = PackedCopy(dir);
  const fs::path shots = dir.Path() / "shots";
  fs::create_directories(shots);
  const auto run = orvo::test::RunOrvo(Replay(game, shots, "--headless"));
  ASSERT_EQ(run.code, 0) << run.output;
  // The dialog came from its template, then from the cache, and its block closed it twice.
  EXPECT_NE(run.output.find("dialog opened (1), from its template"), std::string::npos);
  EXPECT_NE(run.output.find("dialog opened (2), from the cache"), std::string::npos);
  EXPECT_EQ(run.output.find("dialog opened (3)"), std::string::npos) << run.output;
  size_t closes = 0;
  for (size_t at = 0; (at = run.output.find("Close By _UIBLOCK_: Dialog", at)) != std::string::npos;
       ++at)
    ++closes;
  EXPECT_EQ(closes, 2u);
  for (const char* step : kSteps) {
    SCOPED_TRACE(step);
    const Snapshot frame = Snapshot::ReadPng((shots / (std::string(step) + ".png")).string());
    const Snapshot reference =
        Snapshot::ReadPng((kExample / "reference" / (std::string(step) + ".png")).string());
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 1280);
    // Up to one pixel in a thousand may differ by more than a few levels (glyph edges).
    EXPECT_LE(frame.CountDifferences(reference, 8), size_t(720 * 1280 / 1000));
  }
}

// Needs a display: without one the test runs itself again under a virtual X server tall enough
// for the design resolution, so that the window is not scaled down and the replay's positions
// land where they do headless.
TEST(UiWindowsExample, RunsInAWindow) {
  if (std::getenv("DISPLAY") == nullptr || std::string(std::getenv("DISPLAY")).empty()) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int status =
        std::system(("xvfb-run -a -s '-screen 0 1400x1800x24' '" + self +
                     "' --gtest_filter=UiWindowsExample.RunsInAWindow > /dev/null 2>&1")
                        .c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the windowed run failed under xvfb-run";
    return;
  }
  orvo::test::TempDir dir;
  const fs::path game = PackedCopy(dir);
  const fs::path shots = dir.Path() / "shots";
  fs::create_directories(shots);
  const auto run = orvo::test::RunOrvo(Replay(game, shots, ""));
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("running headless"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("dialog opened (2), from the cache"), std::string::npos);
  const Snapshot reopened = Snapshot::ReadPng((shots / "06-reopened.png").string());
  EXPECT_EQ(reopened.width, 720);
  EXPECT_EQ(reopened.height, 1280);
  // The dialog's light panel is on screen, the dimmed home screen around it.
  EXPECT_GT(reopened.PixelAt(100, 400) >> 24, 200u) << std::hex << reopened.PixelAt(100, 400);
  EXPECT_LT(reopened.PixelAt(20, 1200) >> 24, 20u) << std::hex << reopened.PixelAt(20, 1200);
}

}  // namespace
