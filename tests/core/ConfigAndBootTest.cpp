/*
 * Checks the search paths and platform folders that ConfigManager works out, and which managers
 * the two kinds of boot create. The configuration tests take the expected paths from the game
 * folder of the fixture's player; the boot tests make a new player for each case and read back the
 * children of the "Orvo" object in order. IsUseAssetBundle is static and outlives a player, so it
 * is set before the manager or boot that should see it and put back to true afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/AppConst.h"
#include "core/ConfigManager.h"
#include "core/DefaultScenes.h"
#include "core/Logger.h"
#include "core/Main.h"
#include "core/ScriptException.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/Application.h"
#include "engine/player/Screen.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::ConfigManager;

class ConfigTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the player still exists while the static
  // settings are put back.
  void TearDown() override {
    ConfigManager::IsUseAssetBundle = true;
    Orvo::Logger::LogLevel = 0;
  }
  std::string Assets() const { return player.Game().Str() + "/Assets"; }
  // The editor's writable root is the data folder combined with ".." and "files".
  std::string Files() const { return Assets() + "/../files"; }
  orvo::test::TestPlayer player;
};

TEST_F(ConfigTest, SearchListsInBothModes) {
  ConfigManager::IsUseAssetBundle = true;
  ConfigManager* config = ConfigManager::Instance();
  const std::string ab = Assets() + "/StreamingAssets/android";
  // The order is part of the contract: the writable folder stands before the streaming assets, so
  // a lookup that walks the list from the front meets a file there first.
  EXPECT_EQ(config->LuaSearchPaths(),
            (std::vector<std::string>{Files() + "/0/lua_?.txt.ov", ab + "/lua_?.txt.ov"}));
  EXPECT_EQ(config->ResSearchPaths(), (std::vector<std::string>{Files() + "/0", ab}));
  EXPECT_EQ(config->PbSearchPaths(), (std::vector<std::string>{Files() + "/0/protobuf_?.bytes.ov",
                                                               ab + "/protobuf_?.bytes.ov"}));
  // The lists belong to the instance made in bundle mode. Destroying it and running a frame clears
  // it away, so that the next Instance() builds new lists for the mode set below.
  config->DestroySelf();
  player.Frames(1);

  ConfigManager::IsUseAssetBundle = false;
  // The level and the capture must be in place before Instance(), because the expected lines are
  // logged while the new manager fills its lists.
  Orvo::Logger::LogLevel = 1;
  engine::ConsoleCapture console;
  config = ConfigManager::Instance();
  EXPECT_EQ(config->LuaSearchPaths(), std::vector<std::string>{Assets() + "/Lua/?.lua"});
  EXPECT_EQ(config->ResSearchPaths(), std::vector<std::string>{Assets() + "/OVAssets"});
  EXPECT_EQ(config->PbSearchPaths(), std::vector<std::string>{Assets() + "/Protobuf/?.pb"});
  EXPECT_TRUE(console.Contains("是否使用AssetBundle False"));
  EXPECT_TRUE(console.Contains("AddLuaSearchPath: " + Assets() + "/Lua/?.lua"));
  EXPECT_TRUE(console.Contains("AddPbSearchPath: " + Assets() + "/Protobuf/?.pb"));
}

TEST_F(ConfigTest, AddingPathsFrontBackAndTwice) {
  ConfigManager* config = ConfigManager::Instance();
  EXPECT_TRUE(config->AddLuaSearchPath("/patch/?.lua", true));
  // A path already in the list is refused even when the other end is asked for, and it stays where
  // it was, at the front.
  EXPECT_FALSE(config->AddLuaSearchPath("/patch/?.lua", false));
  EXPECT_EQ(config->LuaSearchPaths().front(), "/patch/?.lua");
  // Bundle mode starts with two Lua paths; the one accepted addition makes three.
  EXPECT_EQ(config->LuaSearchPaths().size(), 3u);
  EXPECT_TRUE(config->AddResSearchPath("/extra", false));
  EXPECT_EQ(config->ResSearchPaths().back(), "/extra");
  // Dispose empties the lists at once, while the manager object is still there to be asked.
  config->Dispose();
  EXPECT_TRUE(config->LuaSearchPaths().empty());
}

TEST_F(ConfigTest, PackagePathsAndFullPaths) {
  // An empty folder gives the bare pattern with no leading slash, a trailing slash is not doubled,
  // and backslashes become forward slashes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "?.lua"}, {"/sd/lua/", "/sd/lua/?.lua"}, {"D:\\game\\lua", "D:/game/lua/?.lua"}};
  for (const auto& [in, out] : cases)
    EXPECT_EQ(ConfigManager::ToPackagePath(in), out) << in;
  ConfigManager* config = ConfigManager::Instance();
  // The return value is the finished pattern, not the folder that was passed in.
  EXPECT_EQ(config->AddSearchPath("/abs/dir"), "/abs/dir/?.lua");
  try {
    config->AddSearchPath("rel/dir");
    ADD_FAILURE() << "relative path accepted";
  } catch (const Orvo::ScriptException& e) {
    EXPECT_STREQ(e.what(), "rel/dir is not a full path");
  }
}

TEST_F(ConfigTest, PlatformFolders) {
  using engine::RuntimePlatform;
  // A reference to the player's own application settings, so each assignment below is seen by the
  // static ConfigManager calls after it.
  auto& app = player->App();
  app.platform = RuntimePlatform::Android;
  app.persistentDataPath = "/storage/emulated/0/Android/data/app/files";
  app.dataPath = "/data/app/base.apk";
  // The result follows from persistentDataPath: "data" becomes "obb", the package folder "app"
  // stays, and the last folder "files" gives way to a closing slash.
  EXPECT_EQ(ConfigManager::ObbPath(), "/storage/emulated/0/Android/obb/app/");
  EXPECT_EQ(ConfigManager::WriteablePath(), "/storage/emulated/0/Android/data/app/files/0");
  // On Android the bundles lie inside the package, so the path continues after the APK's name with
  // "!assets" and no slash before the exclamation mark.
  EXPECT_EQ(ConfigManager::BuildABPath(), "/data/app/base.apk!assets/android");
  EXPECT_EQ(ConfigManager::AssetsUrlPath(), app.streamingAssetsPath);

  app.platform = RuntimePlatform::DesktopEditor;
  app.dataPath = Assets();
  EXPECT_EQ(ConfigManager::WriteablePathRoot(), Files());
  // The editor needs the file scheme in front of the plain path, whereas the Android case above
  // expects streamingAssetsPath unchanged.
  EXPECT_EQ(ConfigManager::AssetsUrlPath(), "file://" + app.streamingAssetsPath);

  app.platform = RuntimePlatform::LinuxPlayer;
  // Level 1 lets the error expected below reach the console.
  Orvo::Logger::LogLevel = 1;
  engine::ConsoleCapture console;
  // A platform without a folder rule of its own falls back to persistentDataPath and reports that
  // as an error instead of failing.
  EXPECT_EQ(ConfigManager::WriteablePathRoot(), app.persistentDataPath);
  EXPECT_EQ(console.Errors(), std::vector<std::string>{"Check The WriteablePath"});

  EXPECT_FALSE(ConfigManager::IsUseInnerTestServer());
  ConfigManager::SetIsUseInnerTestServer(true);
  EXPECT_FALSE(ConfigManager::IsUseInnerTestServer());
}

// Every manager the boot creates, in the order it creates them (the alternative boot leaves
// out PlatformManager and ObjectPoolManager; AssetBundleManager only in asset-bundle mode).
const std::vector<std::string> kBootOrder = {
    "LoggerManager",   "ConfigManager",      "NetworkManager",    "SavaManager",
    "SceneManager",    "ThreadManager",      "PlatformManager",   "ResourceManager",
    "AutoReleasePool", "AssetBundleManager", "ObjectPoolManager", "UIManager",
    "LuaManager",      "MovieManager"};
// NOT BUILT YET: managers whose boot step waits for their subsystem. Whoever adds one adds its
// step to Main::Boot and takes it out of this list, and the test then checks it too.
const std::vector<std::string> kNotBuiltYet = {};

// The children come back in the order they were attached, which is what lets the boot test compare
// creation order. Without a root the list is empty, so a boot that created nothing shows up as a
// mismatch and not as a null access.
std::vector<std::string> ManagerNames() {
  std::vector<std::string> names;
  engine::GameObject* root = engine::GameObject::Find("Orvo");
  if (root == nullptr) return names;
  for (engine::Transform* child : root->GetTransform()->Children()) {
    names.push_back(child->GetGameObject()->Name());
  }
  return names;
}

// Filters the full boot order down to one kind and mode and keeps the order of what remains. Main
// with bundles expects all 14 names; Director with loose files drops PlatformManager,
// ObjectPoolManager and AssetBundleManager and expects 11.
std::vector<std::string> ExpectedManagers(Orvo::Main::BootKind kind, bool bundles) {
  std::vector<std::string> out;
  for (const std::string& name : kBootOrder) {
    const bool left =
        std::find(kNotBuiltYet.begin(), kNotBuiltYet.end(), name) != kNotBuiltYet.end() ||
        (name == "AssetBundleManager" && !bundles) ||
        (kind == Orvo::Main::BootKind::Director &&
         (name == "PlatformManager" || name == "ObjectPoolManager"));
    if (!left) out.push_back(name);
  }
  return out;
}

// The exact managers under "Orvo", in creation order, for both boots in both modes: a missing
// step, an extra manager or two steps swapped fail.
TEST(BootTest, TheBootCreatesExactlyItsManagersInItsOrderAndSetsFrameRateAndSleep) {
  using Kind = Orvo::Main::BootKind;
  for (const Kind kind : {Kind::Main, Kind::Director}) {
    for (const bool bundles : {false, true}) {
      SCOPED_TRACE(std::string(kind == Kind::Main ? "main" : "director") +
                   (bundles ? ", asset bundles" : ", loose files"));
      engine::ConsoleCapture console;
      // Created anew for every combination, so that managers of the previous boot cannot appear in
      // the list.
      orvo::test::TestPlayer player;
      // Both entry scripts exist but are empty, which lets the last boot step succeed when loose
      // files are used.
      player.Game().Write("Assets/Lua/main.lua", "");
      player.Game().Write("Assets/Lua/director.lua", "");
      Orvo::ConfigManager::IsUseAssetBundle = bundles;
      try {
        Orvo::Main::Boot(kind);
      } catch (const std::exception&) {
        // In asset-bundle mode this game has no bundles: the last step, running the first
        // chunk, fails after every manager exists.
        EXPECT_TRUE(bundles);
      }
      EXPECT_EQ(ManagerNames(), ExpectedManagers(kind, bundles));
      EXPECT_EQ(engine::Screen::GetSleepTimeout(), engine::SleepTimeout::NeverSleep);
      EXPECT_EQ(engine::Application::TargetFrameRate(), Orvo::AppConst::GameFrameRate);
      Orvo::ConfigManager::IsUseAssetBundle = true;
    }
  }
}

// Starting in "Level" must lead to "LaunchScene", while the two scenes that can boot the game by
// themselves are left alone.
TEST(BootTest, TheLaunchSceneGuard) {
  struct Case {
    const char* startScene;
    const char* expected;
  };
  Orvo::RegisterFrameworkTypes();
  for (const Case c : {Case{"Level", "LaunchScene"}, Case{"LaunchScene", "LaunchScene"},
                       Case{"Director", "Director"}}) {
    orvo::test::TestPlayer player;
    player.Game().Write("Assets/Lua/main.lua", "");
    player.Game().Write("Assets/Lua/director.lua", "");
    Orvo::ConfigManager::IsUseAssetBundle = false;
    // "Level" is an empty scene made up for this test; any other name is looked up among the
    // framework's default scenes.
    player->Scenes().SetProvider([](const std::string& name) {
      if (name == "Level") return std::optional<engine::SceneDescription>({name, {}});
      return Orvo::DefaultScenes::Find(name);
    });
    // The start scene has to be active before Initialize, since the guard decides by the scene it
    // finds.
    player->Scenes().LoadSceneNow(c.startScene);
    Orvo::Main::Initialize();
    // The redirect and the boot take effect as frames run, not inside Initialize alone.
    player.Frames(2);
    EXPECT_EQ(player->Scenes().ActiveName(), c.expected) << c.startScene;
    // The scene name alone would not prove a boot; the manager's object does.
    EXPECT_NE(engine::GameObject::Find("ConfigManager"), nullptr) << c.startScene;
    Orvo::ConfigManager::IsUseAssetBundle = true;
  }
}

}  // namespace
