// Pointer listeners and widgets as a game's scripts see them, through the host program.
#include <gtest/gtest.h>

#include "script/LuaSuite.h"

namespace {

TEST(WidgetsSuite, ListenersAndWidgetsFromScripts) {
  orvo::test::ExpectPassed(
      orvo::test::SuiteGame("Widgets").RunWith("--loose --fixed-dt 0.05 --frames 2000"));
}

}  // namespace
