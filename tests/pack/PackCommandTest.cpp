/*
 * Drives the pack command in process over a game of scripts and descriptors, checking bundle
 * contents, report lines, exit codes and what stays untouched on disk. Tests of repeated packing
 * make a baseline first, change the sources, pack again and compare names, times or text with it.
 * The streams are emptied before each run, so a message belongs to the latest one. Sources that
 * cannot be packed give code 1, a bad command line or folder gives 2.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/BundleFile.h"
#include "pack/PackCommand.h"
#include "pack/PackFixture.h"
#include "platform/FileFaults.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using orvo::pack::RunPackCommand;

class PackTest : public orvo::test::PackFixture {
 protected:
  // Three of these five files become bundles. The text file is no script, and the nested
  // descriptor lies below the folder that is searched.
  void SetUp() override {
    game.Write("Assets/Lua/main.lua", "print('main')\n");
    game.Write("Assets/Lua/Game/ui/Login.lua", "local Login = {}\nreturn Login\n");
    game.Write("Assets/Lua/notes.txt", "not a script");
    // The explicit length of 8 keeps the final zero byte, which a plain C string would lose.
    game.Write("Assets/Protobuf/Login.pb", std::string("\x0a\x05login\x00", 8));
    game.Write("Assets/Protobuf/nested/Skip.pb", "only the top folder holds descriptors");
  }
  // Given arguments replace the game folder instead of following it, so a test can name another
  // folder or none.
  int Pack(std::vector<std::string> args = {}) {
    if (args.empty()) args = {game.Str()};
    return RunPack(args);
  }
};

TEST_F(PackTest, ScriptsAndDescriptorsBecomeOneBundleEach) {
  ASSERT_EQ(Pack(), 0) << err.str();
  EXPECT_EQ(Bundles(), (std::vector<std::string>{"android", "lua_game_ui_login.txt.ov",
                                                 "lua_main.txt.ov", "protobuf_login.bytes.ov"}));
  const struct {
    const char* bundle;
    const char* asset;
    std::string text;
  } cases[] = {
      {"lua_game_ui_login.txt.ov", "Login", "local Login = {}\nreturn Login\n"},
      {"lua_main.txt.ov", "main", "print('main')\n"},
      {"protobuf_login.bytes.ov", "Login", std::string("\x0a\x05login\x00", 8)},
  };
  for (const auto& c : cases) {
    const auto file = engine::BundleFile::Open((Out() / c.bundle).string());
    ASSERT_EQ(file.Entries().size(), 1u) << c.bundle;
    EXPECT_EQ(file.Text(c.asset), c.text) << c.bundle;
  }
  EXPECT_NE(out.str().find("  new      lua_game_ui_login.txt.ov  <- Assets/Lua/Game/ui/Login.lua"),
            std::string::npos)
      << out.str();
  // Three sources and the manifest make four.
  EXPECT_NE(out.str().find("4 new, 0 updated, 0 unchanged, 0 removed"), std::string::npos);
}

TEST_F(PackTest, OnlyWhatChangedIsRewrittenAndBundlesOfGoneSourcesRemoved) {
  ASSERT_EQ(Pack(), 0);
  // Only the second of these files ends in .ov. It counts as a bundle without a source and is
  // removed, while notes.txt stays.
  game.Write("Assets/StreamingAssets/android/notes.txt", "not a bundle: not the builder's");
  game.Write("Assets/StreamingAssets/android/ovassets_ui_x.png.ov",
             "a bundle whose source is gone");
  // Setting every file an hour back makes a rewrite visible even where file times are coarse.
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& e : fs::directory_iterator(Out()))
    fs::last_write_time(e.path(), old);

  ASSERT_EQ(Pack(), 0);
  EXPECT_NE(out.str().find("0 new, 0 updated, 4 unchanged, 1 removed"), std::string::npos)
      << out.str();
  for (const auto& e : fs::directory_iterator(Out()))
    EXPECT_EQ(fs::last_write_time(e.path()), old);

  game.Write("Assets/Lua/Game/ui/Login.lua", "return 'changed'\n");
  fs::remove(game.Path() / "Assets/Lua/main.lua");
  ASSERT_EQ(Pack(), 0);
  EXPECT_NE(out.str().find("  updated  lua_game_ui_login.txt.ov"), std::string::npos);
  EXPECT_NE(out.str().find("  removed  lua_main.txt.ov"), std::string::npos);
  // The manifest changes with the set of bundles.
  EXPECT_NE(out.str().find("0 new, 2 updated, 1 unchanged, 1 removed"), std::string::npos)
      << out.str();
  EXPECT_EQ(Bundles(), (std::vector<std::string>{"android", "lua_game_ui_login.txt.ov", "notes.txt",
                                                 "protobuf_login.bytes.ov"}));
  EXPECT_EQ(engine::BundleFile::Open((Out() / "lua_game_ui_login.txt.ov").string()).Text("Login"),
            "return 'changed'\n");
  EXPECT_EQ(fs::last_write_time(Out() / "protobuf_login.bytes.ov"), old);
}

TEST_F(PackTest, SourcesThatWouldShareABundleAreRefused) {
  // Game/UI and Game/ui differ only in case, and lower-casing gives both the same bundle name. The
  // file system must tell the two folders apart for this test to work.
  game.Write("Assets/Lua/Game/UI/Login.lua", "-- another case");
  EXPECT_EQ(Pack(), 1);
  EXPECT_NE(err.str().find("would both be packed as lua_game_ui_login.txt.ov"), std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("Game/UI/Login.lua"), std::string::npos);
  // This was the first pack, so a missing folder means the clash was found before anything was
  // written.
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(PackTest, AnUnreadableSourceFailsAndChangesNothing) {
  ASSERT_EQ(Pack(), 0);
  // Main is changed while Login is the unreadable one. A pack that wrote bundles as it went could
  // replace main's before failing, and the last check would catch that.
  game.Write("Assets/Lua/main.lua", "print('new main')\n");
  const auto before = engine::BundleFile::Open((Out() / "lua_main.txt.ov").string()).Text("main");
  const std::string source = (game.Path() / "Assets/Lua/Game/ui/Login.lua").string();
  // The fault lasts to the end of the test but names only the source, so the bundle can still be
  // opened below.
  const Orvo::ScopedFileFault denied(source, Orvo::FileAccess::Read, EACCES);
  EXPECT_EQ(Pack(), 1);
  EXPECT_EQ(err.str(), "orvo pack: cannot read the source " + source + ": Permission denied\n");
  EXPECT_EQ(engine::BundleFile::Open((Out() / "lua_main.txt.ov").string()).Text("main"), before);
}

TEST_F(PackTest, BadCommandLinesAndFoldersSayWhatIsWrong) {
  game.Write("NotAGame/readme", "x");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{}, 2, "which game folder?"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{game.Str(), "other"}, 2, "'other' is one too many"},
      {{(game.Path() / "missing").string()}, 2, "no such game folder"},
      {{(game.Path() / "NotAGame").string()}, 2, "it has no Assets/ folder"},
  };
  for (const auto& c : cases) {
    out.str("");
    err.str("");
    // Calls the command directly, because Pack would turn the empty argument list of the first
    // case into the game folder. The streams are therefore emptied by hand.
    EXPECT_EQ(RunPackCommand(c.args, out, err), c.code) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  EXPECT_EQ(Pack({"--help"}), 0);
  EXPECT_TRUE(out.str().starts_with("Usage: orvo pack <game>"));
}

TEST_F(PackTest, AGameWithoutSourcesSaysSo) {
  orvo::test::TempDir empty;
  // The Assets folder has to exist, or the command would refuse the folder with code 2 as in the
  // test above. Having nothing to pack is not an error.
  fs::create_directories(empty.Path() / "Assets");
  EXPECT_EQ(Pack({empty.Str()}), 0);
  EXPECT_NE(out.str().find("no scripts"), std::string::npos);
}

}  // namespace
