// Lua-level suites for the core services a game's scripts use (paths and search lists, files,
// logging and the log file, saved settings), run as real games through the host program. Each
// file in tests/script/suites returns a table of named test functions; the runner below gives
// them the global `check` (eq, fails), calls them inside a routine, so that a test may wait
// for frames, and quits with 0 only when every test passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRunner = R"(
-- Checks the suites share: each raises an error that names what was checked.
check = {}
function check.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format('%s: expected %s, got %s', what, tostring(expected), tostring(actual)), 2)
  end
end
function check.fails(f, fragment)
  local ok, err = pcall(f)
  if ok then error('expected an error containing ' .. fragment, 2) end
  if not tostring(err):find(fragment, 1, true) then error('wrong error: ' .. tostring(err), 2) end
end

local suite = require 'suite'
local names = {}
for name, test in pairs(suite) do
  if type(test) == 'function' then names[#names + 1] = name end
end
table.sort(names)
local host = Engine.GameObject.New('suite runner'):AddComponent('LuaCSCoroutine')
host:StartRoutine(function()
  local failed = 0
  for _, name in ipairs(names) do
    local ok, err = xpcall(suite[name], debug.traceback)
    if not ok then
      failed = failed + 1
      print('FAIL ' .. name .. ': ' .. tostring(err))
    end
  end
  Orvo.ForLua.ConsolePrint(string.format('suite finished: %d passed, %d failed',
                                         #names - failed, failed))
  Engine.Application.Quit(failed == 0 and 0 or 1)
end)
)";

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A game whose main.lua runs one suite.
class SuiteGame {
 public:
  explicit SuiteGame(const std::string& suite) {
    game_.Write("Assets/Lua/main.lua", kRunner);
    game_.Write("Assets/Lua/suite.lua",
                Read(fs::path(ORVO_SOURCE_DIR) / "tests/script/suites" / (suite + ".lua")));
  }
  orvo::test::HostResult Run(const std::string& scriptArgs = "") const {
    return orvo::test::RunOrvo("run " + game_.Str() +
                               " --headless --loose --fixed-dt 0.1 --frames 600 -- " + scriptArgs);
  }
  // The log files the runs wrote.
  std::vector<fs::path> LogFiles() const {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(game_.Path() / "files" / "log", ec))
      files.push_back(entry.path());
    return files;
  }

 private:
  orvo::test::TempDir game_;
};

void ExpectPassed(const orvo::test::HostResult& result) {
  EXPECT_EQ(result.code, 0) << result.output;
  EXPECT_NE(result.output.find("suite finished: "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("FAIL "), std::string::npos) << result.output;
}

TEST(CoreServicesSuite, PathsAndSearchLists) {
  ExpectPassed(SuiteGame("Config").Run());
}

TEST(CoreServicesSuite, FilesAndTheOneLineOfEachFailure) {
  const orvo::test::HostResult result = SuiteGame("Files").Run();
  ExpectPassed(result);
  // Successful and merely missing operations log nothing; each failure logs its own line.
  const std::vector<std::string> prefixes = {
      "SafeReadAllText failed! path = ", "SafeWriteAllText failed! path = ",
      "SafeDeleteFile failed! path = ",  "SafeDeleteDir failed! path = ",
      "SafeClearDir failed! path = ",    "SafeCopyFile failed! formFile = ",
  };
  std::vector<std::string> failures;
  for (const std::string& line : Lines(result.output)) {
    if (line.starts_with("Safe")) failures.push_back(line);
  }
  ASSERT_EQ(failures.size(), prefixes.size()) << result.output;
  for (size_t i = 0; i < prefixes.size(); ++i) {
    EXPECT_TRUE(failures[i].starts_with(prefixes[i])) << failures[i];
  }
}

TEST(CoreServicesSuite, LoggingAndTheRunsLogFile) {
  const SuiteGame game("Logging");
  const orvo::test::HostResult result = game.Run();
  ExpectPassed(result);
  const std::vector<fs::path> logs = game.LogFiles();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(std::regex_match(logs[0].filename().string(),
                               std::regex(R"(ovlog-\d{4}-\d\d-\d\d_\d\d_\d\d_\d\d_\d{3}\.txt)")))
      << logs[0];
  // The runner's last line comes right before the quit: the exit writes it.
  const std::vector<std::string> lines = Lines(Read(logs[0]));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" -- suite finished: 3 passed, 0 failed"), std::string::npos)
      << lines.back();
  // Ordinary lines (standard output) and errors (standard error) keep their order in one stream.
  const size_t ordinary = result.output.find(" -- suite line {0}");
  const size_t error = result.output.find("suite error\nsecond line");
  ASSERT_NE(ordinary, std::string::npos) << result.output;
  ASSERT_NE(error, std::string::npos) << result.output;
  EXPECT_LT(ordinary, error) << result.output;
}

TEST(CoreServicesSuite, SavedSettingsAcrossTwoRuns) {
  const SuiteGame game("Settings");
  ExpectPassed(game.Run("1"));
  ExpectPassed(game.Run("2"));
}

}  // namespace
