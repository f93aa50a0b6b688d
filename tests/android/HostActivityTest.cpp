// `orvo run --platform android` with a game that brings its own activity jar.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/console/Console.h"
#include "orvo/Host.h"
#include "support/TestPlayer.h"

namespace {

TEST(HostActivityTest, TheGamesJarRunsAsTheActivity) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", R"(
    local P = Orvo.PlatformManager.Instance
    print('greeting: ' .. P:CallFuncString('greet', 'player'))
    P:Bind({ onCallback = function(self, text) print('heard: ' .. text); P:Quit() end })
    P:CallFunc('ping', 'from main')
  )");
  std::filesystem::create_directories(game.Path() / "Android");
  std::filesystem::copy_file(ORVO_GAME_ACTIVITY_JAR, game.Path() / "Android" / "activity.jar");
  engine::ConsoleCapture console;
  std::ostringstream out;
  std::ostringstream err;
  // The message comes from a Java thread: the frame bound is generous, the run ends on Quit.
  const int code = orvo::host::RunHost({"run", game.Str(), "--headless", "--fixed-dt", "0.01",
                                        "--frames", "100000", "--platform", "android"},
                                       out, err);
  EXPECT_EQ(code, 0) << err.str();
  EXPECT_TRUE(console.Contains("greeting: hello player"));
  EXPECT_TRUE(console.Contains("heard: pong from main"));
}

}  // namespace
