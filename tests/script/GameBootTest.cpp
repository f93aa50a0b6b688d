// A whole game through the host program: the same scripts as loose files and packed into
// bundles boot into main.lua, get the frame loop's calls, read their arguments and quit with
// the exit code they choose; a boot error prints its message and traceback and exits 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

using Result = orvo::test::HostResult;

Result Orvo(const std::string& args) {
  return orvo::test::RunOrvo(args);
}

constexpr const char* kMain = R"(
local counts = require 'Game.counts'
function Update(dt, udt) counts.update = counts.update + 1 end
function LateUpdate() counts.late = counts.late + 1 end
function FixedUpdate(step) counts.fixed = counts.fixed + 1 end
Orvo.ForLua.startLuaLooper()
local host = Engine.GameObject.New('quitter'):AddComponent('LuaCSCoroutine')
host:StartRoutine(function()
  Engine.Routine.WaitFrames(5)
  print(string.format('counts %d %d %d args %s %s', counts.update, counts.late,
                      counts.fixed, arg[1], arg[2]))
  Engine.Application.Quit(tonumber(arg[1]))
end)
)";

TEST(GameBoot, LooseAndPackedGamesRunTheSameScripts) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", kMain);
  game.Write("Assets/Lua/Game/counts.lua", "return {update = 0, late = 0, fixed = 0}");
  const std::string run = "run " + game.Str() + " --headless --fixed-dt 0.1 --frames 50";
  const Result loose = Orvo(run + " --loose -- 7 word");
  EXPECT_EQ(loose.code, 7) << loose.output;
  // Started in the first frame, the routine resumes in the sixth, after its Updates and
  // before its LateUpdate; five physics steps of 0.02 s fit in each 0.1 s frame.
  EXPECT_NE(loose.output.find("counts 6 5 30 args 7 word"), std::string::npos) << loose.output;

  const Result pack = Orvo("pack " + game.Str());
  ASSERT_EQ(pack.code, 0) << pack.output;
  // The loose sources are gone: only the bundles can serve the scripts now.
  std::filesystem::remove_all(game.Path() / "Assets" / "Lua");
  const Result packed = Orvo(run + " -- 9 other");
  EXPECT_EQ(packed.code, 9) << packed.output;
  EXPECT_NE(packed.output.find("counts 6 5 30 args 9 other"), std::string::npos) << packed.output;
  EXPECT_NE(packed.output.find("是否使用AssetBundle True"), std::string::npos);
}

TEST(GameBoot, ABootErrorPrintsItsTracebackAndExitsWithOne) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "local function boot()\n  error('cannot boot')\nend\nboot()\n");
  const Result result =
      Orvo("run " + game.Str() + " --headless --loose --fixed-dt 0.1 --frames 20");
  EXPECT_EQ(result.code, 1);
  EXPECT_NE(result.output.find("main:2: cannot boot"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("stack traceback:"), std::string::npos);
  EXPECT_NE(result.output.find("in function 'boot'"), std::string::npos);
  // The run's log file has the error as well: the log was flushed before the exit.
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(game.Path() / "files" / "log")) {
    std::ifstream in(entry.path());
    log.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_NE(log.find("ERR:main:2: cannot boot"), std::string::npos) << log;
}

}  // namespace
