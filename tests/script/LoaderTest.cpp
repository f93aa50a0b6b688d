// The script and descriptor loaders in asset-bundle mode, on the bundle files the bundle
// builder writes: the search order (writable folder first), skipped writable entries, bundle
// names as chunk names, and bundles that lack their text asset.
#include <gtest/gtest.h>

#include "engine/assets/BundleWriter.h"
#include "engine/player/Application.h"
#include "lua/ScriptError.h"
#include "resources/ResourceManager.h"
#include "script/ScriptGame.h"

namespace {

using orvo::test::ScriptGame;

void WriteBundle(ScriptGame& game, const std::string& relative, const std::string& asset,
                 const std::string& text) {
  engine::BundleWriter writer;
  writer.AddText(asset, text);
  const std::vector<uint8_t> bytes = writer.Build();
  game.Write(relative, std::string(bytes.begin(), bytes.end()));
}

constexpr const char* kPackage = "Assets/StreamingAssets/android/";
constexpr const char* kWritable = "files/0/";

TEST(BundleLoader, ReadsTheModulesTextAssetAndNamesTheChunkByTheBundle) {
  ScriptGame game;
  WriteBundle(game, std::string(kPackage) + "lua_game_ui_login.txt.ov", "Login",
              "return {where = debug.getinfo(1, 'S').source, from = 'package'}");
  game.Start(true);
  game.Run(R"(
    local login = require 'Game.ui.Login'
    assert(login.from == 'package' and login.where == '@game_ui_login', login.where))");
  std::string name = "Game.ui.Login";
  EXPECT_TRUE(Orvo::ResourceManager::CustomLoader(name));
  EXPECT_EQ(name, "game_ui_login");
}

TEST(BundleLoader, TheWritableFolderWinsOverThePackage) {
  ScriptGame game;
  WriteBundle(game, std::string(kPackage) + "lua_game_ui_login.txt.ov", "Login",
              "return 'package'");
  WriteBundle(game, std::string(kWritable) + "lua_game_ui_login.txt.ov", "Login",
              "return 'writable'");
  WriteBundle(game, std::string(kPackage) + "lua_only_here.txt.ov", "here", "return 'package'");
  game.Start(true);
  game.Run("assert(require('Game.ui.Login') == 'writable')");
  // A writable entry whose file is missing is skipped; the package entry is tried.
  game.Run("assert(require('only.here') == 'package')");
}

TEST(BundleLoader, MissingModulesListEveryPlaceTried) {
  ScriptGame game;
  game.Start(true);
  try {
    game.Run("require 'Game.none'");
    FAIL();
  } catch (const orvo::lua::ScriptError& e) {
    EXPECT_NE(e.Message().find("files/0/lua_game_none.txt.ov'"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find("android/lua_game_none.txt.ov'"), std::string::npos);
  }
}

TEST(BundleLoader, ABundleWithoutItsTextAssetIsAnErrorOfTheRequire) {
  ScriptGame game;
  WriteBundle(game, std::string(kPackage) + "lua_game_ui_login.txt.ov", "Other", "return 1");
  game.Write(std::string(kPackage) + "lua_broken.txt.ov", "not a bundle");
  game.Start(true);
  // A bundle without the module's text asset fails the require; a file that is no bundle at all
  // (a damaged download) is passed over with an error line, as on the device, so that another
  // search path may still serve the module.
  const std::pair<const char*, const char*> cases[] = {
      {"require 'Game.ui.Login'", "error loading module"}, {"require 'broken'", "not found"}};
  for (const auto& [code, expected] : cases) {
    try {
      game.Run(code);
      ADD_FAILURE() << code;
    } catch (const orvo::lua::ScriptError& e) {
      EXPECT_NE(e.Message().find(expected), std::string::npos) << e.Message();
    }
  }
}

TEST(BundleLoader, OnTheDeviceAPackageBundleThatDoesNotOpenIsSkipped) {
  ScriptGame game;
  engine::Application::SetPlatform(engine::RuntimePlatform::Android);
  game.Start(true);
  std::string name = "Game.ui.Login";
  EXPECT_FALSE(Orvo::ResourceManager::CustomLoader(name));
  EXPECT_EQ(name, "game_ui_login");
}

TEST(BundleLoader, DescriptorsComeFromTheirBundlesWithTheNameUnchanged) {
  ScriptGame game;
  WriteBundle(game, std::string(kPackage) + "protobuf_login.bytes.ov", "Login", "pb-bytes");
  game.Start(true);
  game.Run(R"(
    assert(Orvo.ResourceManager.LoadProtoBuf('Login') == 'pb-bytes')
    assert(Orvo.ResourceManager.LoadProtoBuf('Nope') == nil))");
}

}  // namespace
