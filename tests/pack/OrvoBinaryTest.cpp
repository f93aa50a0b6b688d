/*
 * Runs the built orvo program as a child process and judges it by its exit code and the files it
 * leaves, since its output is discarded. One test packs a game folder and looks for the bundles,
 * the other runs a game three times and checks the logs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

// Returns the exit code, or -1 if the command did not exit normally, which matches no expected
// code. The arguments reach the shell unchanged, so callers put paths in single quotes.
int Orvo(const std::string& args) {
  const std::string command = std::string(ORVO_BIN_DIR) + "/orvo " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OrvoBinary, PackBuildsTheBundlesOfAGameFolder) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "print('hi')\n");
  game.Write("Assets/Protobuf/Msg.pb", "descriptor");
  EXPECT_EQ(Orvo("pack '" + game.Str() + "'"), 0);
  EXPECT_TRUE(fs::exists(game.Path() / "Assets/StreamingAssets/android/lua_main.txt.ov"));
  EXPECT_TRUE(fs::exists(game.Path() / "Assets/StreamingAssets/android/protobuf_msg.bytes.ov"));
}

// A game runs from loose files, then from its bundles once packed, then fails at its boot; each
// run keeps its log, the failed one included.
TEST(OrvoBinary, ARunWritesItsLogFileWithTimeStampedLines) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "require 'Game.Util'\n");
  game.Write("Assets/Lua/Game/Util.lua", "return {}\n");
  const std::string run = "run '" + game.Str() + "' --headless --frames 3 --fixed-dt 0.05";
  EXPECT_EQ(Orvo(run), 0) << "loose files";
  ASSERT_EQ(Orvo("pack '" + game.Str() + "'"), 0);
  EXPECT_EQ(Orvo(run), 0) << "bundles";
  game.Write("Assets/Lua/Game/Util.lua", "error('the boot fails here')\n");
  // Packing again is needed because a packed game runs from its bundles, which still hold the
  // earlier Util.lua.
  ASSERT_EQ(Orvo("pack '" + game.Str() + "'"), 0);
  EXPECT_EQ(Orvo(run), 1) << "a boot failure";

  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(game.Path() / "files" / "log"))
    logs.push_back(e.path());
  // Fewer than three would mean that runs following each other closely had shared a file name.
  ASSERT_EQ(logs.size(), 3u) << "one log file per run";
  for (const fs::path& log : logs) {
    EXPECT_TRUE(
        std::regex_match(log.filename().string(),
                         std::regex(R"(ovlog-\d{4}-\d{2}-\d{2}_\d{2}_\d{2}_\d{2}_\d{3}\.txt)")))
        << log;
    std::ifstream in(log);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << "lines of a run shorter than a second are kept";
    EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} -- )")))
        << line;
  }
}

}  // namespace
