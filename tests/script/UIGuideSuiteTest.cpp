// Guided steps, screen fitting and the widget helpers through the real bindings and the host
// program, on the design screen, a taller phone and a tablet.
#include <gtest/gtest.h>

#include <vector>

#include "script/LuaSuite.h"
#include "support/ContentFixtures.h"

namespace {

class UIGuideGame : public orvo::test::SuiteGame {
 public:
  UIGuideGame() : SuiteGame("UIGuide") {
    // A sprite for SetSprite, as the game's own asset.
    Folder().Write("Assets/OVAssets/UI/icon.png", orvo::test::MakePng(4, 4, 0xFFFFFFFF));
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

}  // namespace
