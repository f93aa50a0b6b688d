// The list suite (tests/script/suites/Lists.lua) run as a real game through the host program.
#include <gtest/gtest.h>

#include "script/LuaSuite.h"

namespace {

TEST(ListsSuite, ScriptsDriveListsAndTheCarouselThroughTheBindings) {
  orvo::test::SuiteGame game("Lists");
  orvo::test::ExpectPassed(game.Run());
}

}  // namespace
