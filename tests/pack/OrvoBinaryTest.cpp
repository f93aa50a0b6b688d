#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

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

TEST(OrvoBinary, ARunWritesItsLogFileWithTimeStampedLines) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "print('hi')\n");
  Orvo("run '" + game.Str() + "' --headless --frames 3 --fixed-dt 0.05");
  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(game.Path() / "files" / "log"))
    logs.push_back(e.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(logs[0].filename().string(),
                       std::regex(R"(ovlog-\d{4}-\d{2}-\d{2}_\d{2}_\d{2}_\d{2}_\d{3}\.txt)")))
      << logs[0];
  std::ifstream in(logs[0]);
  std::string line;
  ASSERT_TRUE(std::getline(in, line)) << "lines of a run shorter than a second are kept";
  EXPECT_TRUE(std::regex_search(line, std::regex(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} -- )")))
      << line;
}

}  // namespace
