// Guided steps, screen fitting and the widget helpers through the real bindings and the host
// program, on the design screen, a taller phone and a tablet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Snapshot.h"

#include "script/LuaSuite.h"
#include "support/ContentFixtures.h"

namespace {

class UIGuideGame : public orvo::test::SuiteGame {
 public:
  UIGuideGame() : SuiteGame("UIGuide") {
    // A sprite for SetSprite, as the game's own asset.
    Folder().Write("Assets/OVAssets/UI/icon.png", orvo::test::MakePng(4, 4, 0xFFFFFFFF));
    // A window behind a dimmed block, whose panel takes the fitted block height.
    Folder().Write("Assets/OVAssets/UI/Prefabs/Blocked.tpl", R"({"objects": [{"name": "Blocked",
      "transform": {"rect": {"sizeDelta": [600, 700]}},
      "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
        {"type": "UILayer", "fields": {"layerTween": 0, "blockType": 3}}]}]})");
  }
};

// From bundles (where sprites come from) on each shape, and once from loose files.
TEST(UIGuideSuite, OnThreeScreenShapes) {
  UIGuideGame game;
  ASSERT_EQ(game.Pack().code, 0);
  for (const char* screen : {"720x1280", "1080x2400", "1536x2048"}) {
    SCOPED_TRACE(screen);
    orvo::test::ExpectPassed(
        game.RunWith(std::string("--fixed-dt 0.1 --frames 600 --screen ") + screen));
  }
  orvo::test::ExpectPassed(game.Run());
}

// The step as a player sees it, drawn off-screen and compared with the stored pictures.
// Regenerate them after a deliberate change to drawing with (see the game's main.lua):
//   build/default/bin/orvo run tests/script/games/ui-guide --headless --loose --frames 20
//     --fixed-dt 0.033 -- tests/script/games/ui-guide
// (the command in README.md, which also removes the writable folder the run leaves there).
TEST(UIGuideSnapshots, AGreyedIconAndADimmedScreenClearAroundTheGuidedWidget) {
  namespace fs = std::filesystem;
  const fs::path game = fs::path(ORVO_SOURCE_DIR) / "tests/script/games/ui-guide";
  orvo::test::TempDir out;
  const auto run = orvo::test::RunOrvo("run '" + game.string() +
                                       "' --headless --loose --frames 20 --fixed-dt 0.033 -- '" +
                                       out.Str() + "'");
  ASSERT_EQ(run.code, 0) << run.output;
  for (const char* name : {"gray.png", "guide.png"}) {
    SCOPED_TRACE(name);
    const engine::Snapshot shot = engine::Snapshot::ReadPng((out.Path() / name).string());
    const engine::Snapshot reference = engine::Snapshot::ReadPng((game / name).string());
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 1280);
    EXPECT_LE(shot.CountDifferences(reference, 8), size_t(720 * 1280 / 1000));
  }
  // What the pictures must show, whatever the references hold: the greyed twin of the green
  // icon has equal channels; under the guide the "Ok" button keeps its colour while the rest
  // of the window is dimmed.
  const engine::Snapshot gray = engine::Snapshot::ReadPng((out.Path() / "gray.png").string());
  const engine::Snapshot guide = engine::Snapshot::ReadPng((out.Path() / "guide.png").string());
  const auto channel = [](uint32_t rgba, int shift) { return int((rgba >> shift) & 0xFF); };
  const uint32_t green = gray.PixelAt(360, 440), grey = gray.PixelAt(520, 440);
  EXPECT_GT(channel(green, 16), channel(green, 24) + 100) << std::hex << green;
  EXPECT_EQ(channel(grey, 24), channel(grey, 16));
  EXPECT_EQ(channel(grey, 16), channel(grey, 8));
  const uint32_t okBefore = gray.PixelAt(500, 890), okAfter = guide.PixelAt(500, 890);
  EXPECT_NEAR(channel(okAfter, 8), channel(okBefore, 8), 40);  // blue stays (a light cover)
  const uint32_t panelBefore = gray.PixelAt(360, 640), panelAfter = guide.PixelAt(360, 640);
  EXPECT_LT(channel(panelAfter, 24), channel(panelBefore, 24) / 2);  // dimmed
}

// A player's taps replayed from the game's input file: only the guided button gets through,
// once; the step is then done and the overlay still swallows taps.
TEST(UIGuideSnapshots, ReplayedTapsReachOnlyTheGuidedWidget) {
  namespace fs = std::filesystem;
  const fs::path game = fs::path(ORVO_SOURCE_DIR) / "tests/script/games/ui-guide";
  orvo::test::TempDir out;
  const auto run = orvo::test::RunOrvo(
      "run '" + game.string() + "' --headless --loose --frames 20 --fixed-dt 0.033 --input '" +
      (game / "input.txt").string() + "' -- '" + out.Str() + "' play");
  ASSERT_EQ(run.code, 0) << run.output;
  std::vector<std::string> events;
  for (const std::string& line : orvo::test::Lines(run.output)) {
    if (line.find("clicked") != std::string::npos || line.find("guided step") != std::string::npos)
      events.push_back(line);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"Ok clicked", "guided step done 0"})) << run.output;
}

// The same step in a real window: without a display the test runs itself again under a
// virtual X server tall enough for the design screen.
TEST(UIGuideWindow, TheGuidedStepDrawsInAWindowAsOffScreen) {
  namespace fs = std::filesystem;
  if (std::getenv("DISPLAY") == nullptr || std::string(std::getenv("DISPLAY")).empty()) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int status = std::system(("xvfb-run -a -s '-screen 0 1024x1400x24' '" + self +
                                    "' --gtest_filter=UIGuideWindow.* > /dev/null 2>&1")
                                       .c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the window test failed under xvfb-run";
    return;
  }
  const fs::path game = fs::path(ORVO_SOURCE_DIR) / "tests/script/games/ui-guide";
  orvo::test::TempDir out;
  const auto run = orvo::test::RunOrvo("run '" + game.string() +
                                       "' --loose --screen 720x1280 --frames 20 --fixed-dt 0.033 "
                                       "-- '" +
                                       out.Str() + "'");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(run.output.find("running headless"), std::string::npos) << run.output;
  const engine::Snapshot shot = engine::Snapshot::ReadPng((out.Path() / "guide.png").string());
  const engine::Snapshot reference = engine::Snapshot::ReadPng((game / "guide.png").string());
  ASSERT_EQ(shot.width, 720);
  EXPECT_LE(shot.CountDifferences(reference, 8), size_t(720 * 1280 / 1000));
}

}  // namespace
