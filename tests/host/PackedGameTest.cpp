/*
 * Starts the built orvo program through the shell and judges it by its exit code and by its
 * output, which is caught in a log file. One test packs a copy of the sample game, deletes the
 * loose files and runs what is left; the other runs a small loose game whose scene refers to an
 * image that does not exist. Both work in temporary directories, so the example in the source tree
 * stays as it is.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

// Callers put quotes around paths inside args; the log path is quoted here. Each call overwrites
// the log with both output streams. A child that did not exit normally gives -1, which no real
// exit status equals.
int Orvo(const std::string& args, const fs::path& output) {
  const std::string command =
      std::string(ORVO_BIN_DIR) + "/orvo " + args + " >'" + output.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The sample game packed by `orvo pack`, with every loose file removed: its scene, template and
// sprite come from bundles. Its settings file stays: the game reads it as a plain file, as a
// shipped game would.
TEST(PackedGame, TheSampleGameRunsFromBundlesAlone) {
  orvo::test::TempDir work;
  const fs::path game = work.Path() / "hello";
  fs::create_directories(game);
  fs::copy(fs::path(ORVO_SOURCE_DIR) / "examples/hello/Assets", game / "Assets",
           fs::copy_options::recursive);
  // Bundles copied along with the example must go, or the run could pass on old ones instead of
  // those packed below.
  fs::remove_all(game / "Assets/StreamingAssets");
  const fs::path log = work.Path() / "out.txt";
  ASSERT_EQ(Orvo("pack '" + game.string() + "'", log), 0) << Read(log);
  for (const auto& entry : fs::directory_iterator(game / "Assets")) {
    const fs::path name = entry.path().filename();
    if (name != "StreamingAssets" && name != "Data") fs::remove_all(entry.path());
  }
  ASSERT_EQ(Orvo("run '" + game.string() + "' --headless --frames 30 --fixed-dt 0.033", log), 0)
      << Read(log);
  const std::string out = Read(log);
  // The 30 frames of 0.033 make 0.99 seconds of game time, within which all of these lines have to
  // be printed.
  for (const char* line :
       {"hello from main.lua", "scene sprite 16x16 from bundles",
        "template Badge shows a 16 pixel sprite", "sprite through its wrapper: true"}) {
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  }
}

TEST(PackedGame, ALooseSceneWithABrokenAssetReferenceNamesFileObjectFieldAndPath) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "");
  game.Write("Assets/Scenes/LaunchScene.scene",
             R"({"objects": [{"name": "Main", "components": [{"type": "Main"}]},
    {"name": "Logo", "components": [{"type": "Image", "fields": {"sprite": {"$asset": "Assets/UI/none.png"}}}]}]})");
  const fs::path log = game.Path() / "out.txt";
  // No scene is named, yet LaunchScene is loaded. Its first object is sound, so the message has to
  // single out the second.
  EXPECT_NE(Orvo("run '" + game.Str() + "' --headless --frames 3 --loose", log), 0);
  const std::string out = Read(log);
  EXPECT_NE(
      out.find(
          "LaunchScene.scene: object 'Logo': field 'sprite': no asset at 'Assets/UI/none.png'"),
      std::string::npos)
      << out;
}

}  // namespace
