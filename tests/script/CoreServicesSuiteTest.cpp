// Lua-level suites for the core services a game's scripts use (paths and search lists, files,
// logging and the log file, saved settings), run as real games through the host program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "script/LuaSuite.h"

namespace {

namespace fs = std::filesystem;

using orvo::test::ExpectPassed;
using orvo::test::Lines;
using orvo::test::SuiteGame;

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
  const std::vector<std::string> lines = Lines(orvo::test::ReadFile(logs[0]));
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
