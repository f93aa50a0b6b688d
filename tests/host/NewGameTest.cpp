// `orvo new`: the starter game it writes runs at once, from its bundles and from its loose
// files, packs again, and a folder that holds anything is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/Snapshot.h"
#include "orvo/Host.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out, err;
};

Result Orvo(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = orvo::host::RunHost(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(NewGame, TheStarterRunsPacksAndShowsItsScreen) {
  orvo::test::TempDir work;
  const fs::path game = work.Path() / "first-game";
  const Result made = Orvo({"new", game.string()});
  ASSERT_EQ(made.code, 0) << made.err;
  EXPECT_NE(made.out.find("orvo run"), std::string::npos) << made.out;
  for (const char* file : {"Assets/Lua/main.lua", "Assets/OVAssets/UI/Home.tpl",
                           "Assets/OVAssets/UI/Hello.tpl", "Assets/OVAssets/UI/logo.png",
                           ".gitignore", "README.md", "Assets/StreamingAssets/android/android"})
    EXPECT_TRUE(fs::is_regular_file(game / file)) << file;
  // The sprite is a real picture.
  const engine::Snapshot logo =
      engine::Snapshot::ReadPng((game / "Assets/OVAssets/UI/logo.png").string());
  EXPECT_EQ(logo.width, 128);
  EXPECT_NE(logo.PixelAt(64, 64) & 0xFF, 0u);
  EXPECT_EQ(logo.PixelAt(0, 0) & 0xFF, 0u);
  std::ifstream ignore(game / ".gitignore");
  const std::string ignored((std::istreambuf_iterator<char>(ignore)), {});
  EXPECT_NE(ignored.find("/files/"), std::string::npos);
  EXPECT_NE(ignored.find("/Assets/StreamingAssets/android/"), std::string::npos);

  // The first screen and the note window over its dimmed block; a tap on the block closes the
  // note, and "Say hello" shows it again from the window cache.
  const auto shotAfter = [&](const std::string& name, const std::string& input) {
    const fs::path replay = work.Path() / (name + ".txt");
    std::ofstream(replay) << input;
    const fs::path shot = work.Path() / (name + ".png");
    const Result run = Orvo({"run", game.string(), "--headless", "--frames", "30", "--fixed-dt",
                             "0.033", "--input", replay.string(), "--snapshot", shot.string()});
    EXPECT_EQ(run.code, 0) << run.err;
    return engine::Snapshot::ReadPng(shot.string());
  };
  const uint32_t backdrop = 0x171C2BFFu, note = 0x335494FFu;
  const engine::Snapshot opened = shotAfter("opened", "");
  EXPECT_LT(opened.PixelAt(20, 20) >> 8, backdrop >> 8) << std::hex << opened.PixelAt(20, 20);
  EXPECT_EQ(opened.PixelAt(100, 860), note) << std::hex << opened.PixelAt(100, 860);
  const engine::Snapshot closed = shotAfter("closed", "15 click 360 100\n");
  EXPECT_EQ(closed.PixelAt(20, 20), backdrop) << std::hex << closed.PixelAt(20, 20);
  EXPECT_EQ(closed.PixelAt(360, 380) >> 24, 0xF9u) << std::hex << closed.PixelAt(360, 380);
  EXPECT_NE(closed.PixelAt(100, 860), note);
  const engine::Snapshot again = shotAfter("again", "10 click 360 100\n18 click 360 220\n");
  EXPECT_EQ(again.PixelAt(100, 860), note) << std::hex << again.PixelAt(100, 860);

  EXPECT_EQ(Orvo({"run", game.string(), "--loose", "--headless", "--frames", "30"}).code, 0);
  const Result packed = Orvo({"pack", game.string()});
  EXPECT_EQ(packed.code, 0) << packed.err;
}

TEST(NewGame, RefusesAFolderThatIsNotEmptyAndTouchesNothing) {
  orvo::test::TempDir work;
  const fs::path game = work.Path() / "taken";
  fs::create_directories(game);
  std::ofstream(game / "notes.txt") << "mine";
  const Result refused = Orvo({"new", game.string()});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find(game.string() + " is not empty"), std::string::npos) << refused.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 1);
  // A file where the folder would go, and bad use.
  EXPECT_EQ(Orvo({"new", (game / "notes.txt").string()}).code, 2);
  EXPECT_EQ(Orvo({"new"}).code, 2);
  EXPECT_EQ(Orvo({"new", "a", "b"}).code, 2);
  // An empty folder is fine.
  fs::create_directories(work.Path() / "empty");
  EXPECT_EQ(Orvo({"new", (work.Path() / "empty").string()}).code, 0);
  EXPECT_NE(std::string(orvo::host::HostUsage()).find("orvo new <folder>"), std::string::npos);
}

}  // namespace
