/*
 * Loads templates, sprites, data assets, scripts and scenes from small bundle files on disk and
 * checks what comes back, what is logged and how long opened bundles stay. The shared fixture
 * supplies a package folder, a writable folder, a console that records lines, and a player whose
 * time moves when a test steps frames. Tests therefore follow one order: arrange the files, load,
 * then step frames if a release is expected. A load that finds nothing gives null plus a counted
 * log line, so most checks look at both. The last test covers the recorder of bundle names, which
 * needs no fixture.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Logger.h"
#include "engine/content/Bundle.h"
#include "engine/content/DataAsset.h"
#include "engine/content/OVSpriteObj.h"
#include "engine/object/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"
#include "resources/AssetBundleManager.h"
#include "resources/AutoReleasePool.h"
#include "resources/OVResRecorder.h"
#include "resources/ResourceFixture.h"
#include "resources/ResourceManager.h"
#include "resources/SceneBundles.h"

namespace {

using Orvo::AssetBundleManager;
using Orvo::AutoReleasePool;
using Orvo::ResourceManager;

class ResourceManagerTest : public orvo::test::ResourceFixture {
 protected:
  AutoReleasePool& Pool() { return *AutoReleasePool::Instance(); }
  // Gives the seconds a tracked bundle has left, or -1 when the pool has no entry for it. The two
  // must stay apart because 0 is a real value: the manifest's bundle is tracked with 0 seconds
  // left until the next pass.
  float Lifetime(const char* bundle) {
    Orvo::TimeObject* t = Pool().GetTimeObject(bundle);
    return t ? t->ReaminTime() : -1;
  }
};

TEST_F(ResourceManagerTest, ATemplateLoadsWithItsDependenciesAndInstantiates) {
  const auto holder = ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->RefCount(), 1);
  // Asking for type "GameObject" yields a Template, not a live object; Instantiate() below makes
  // the object from it.
  auto* panel = dynamic_cast<engine::Template*>(holder->obj());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->ProjectPath(), "Assets/OVAssets/UI/Panel.tpl");
  EXPECT_EQ(panel->Name(), "Panel");
  EXPECT_NE(Pool().GetTimeObject(kPanel), nullptr);
  // The caller named just the panel, so this entry shows that the load opened the dependency too.
  EXPECT_NE(Pool().GetTimeObject(kTexture), nullptr);
  engine::GameObject* copy = panel->Instantiate();
  auto* image = copy->GetTransform()->Find("Icon")->GetGameObject()->GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  ASSERT_NE(image->sprite(), nullptr);
  // A width of 4 can be read only if the sprite reference was resolved into the texture's bundle.
  EXPECT_EQ(image->sprite()->GetTexture()->Width(), 4);
  EXPECT_TRUE(console.Errors().empty());
}

// Twenty frames are five seconds, so a frame is 0.25 s. The panel goes 10, 5, is reset to 10, then
// 5 and finally released. The texture is reset twice, the second time by the dialog, which shares
// it.
TEST_F(ResourceManagerTest, LoadingAgainWithinTenSecondsResetsLifetimesInsteadOfReopening) {
  ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  // These references are kept to compare identity later: a reopened bundle would have the same
  // name but be another object.
  const engine::Ref<engine::Bundle> panel(engine::Bundle::Find(kPanel));
  const engine::Ref<engine::Bundle> texture(engine::Bundle::Find(kTexture));
  player.Frames(20);  // five seconds
  EXPECT_FLOAT_EQ(Lifetime(kPanel), 5);
  ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  EXPECT_FLOAT_EQ(Lifetime(kPanel), 10);
  EXPECT_FLOAT_EQ(Lifetime(kTexture), 10);
  EXPECT_EQ(engine::Bundle::Find(kPanel), panel.Get());  // the same opened bundle
  player.Frames(20);
  ResourceManager::LoadPrefab("Assets/OVAssets/UI/Dialog.tpl", "GameObject");
  EXPECT_FLOAT_EQ(Lifetime(kTexture), 10);  // a shared dependency is reset, not reopened
  EXPECT_EQ(engine::Bundle::Find(kTexture), texture.Get());
  // Loading the dialog resets the dialog's own dependencies and leaves the panel's clock running,
  // so the panel is at 10 - 5 = 5.
  EXPECT_FLOAT_EQ(Lifetime(kPanel), 5);
  player.Frames(20);
  // The third five seconds use up what the panel had left. The release removes the pool entry and
  // is logged once.
  EXPECT_EQ(Pool().GetTimeObject(kPanel), nullptr);
  EXPECT_EQ(Count(console.Messages(), std::string(kPanel) + " AB Released"), 1);
}

TEST_F(ResourceManagerTest, TheWritableFolderIsSearchedFirst) {
  using engine::AssetType;
  // The update has the same bundle and asset name as the shipped one and differs in its root name,
  // which is how the check below tells which folder was used. It is written before the first load
  // because a bundle that is already open would be reused.
  orvo::test::WriteBundle(Writable() / kPanel,
                          {{"Panel.tpl", AssetType::Template, TemplateJson("Updated")}});
  const auto holder = ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(dynamic_cast<engine::Template*>(holder->obj())->Root().name, "Updated");
  // A damaged update is reported and the search goes on to the shipped bundle.
  ResourceManager::LoadAssetBundle(kPanel, false)->Delete();
  player.Frames(1);
  orvo::test::TempDir scratch;
  // A file holding the plain text "damaged" takes the dialog's bundle name in the folder that is
  // searched first.
  std::filesystem::copy_file(scratch.Write("x", "damaged"), Writable() / kDialog);
  const auto dialog = ResourceManager::LoadPrefab("Assets/OVAssets/UI/Dialog.tpl", "GameObject");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dynamic_cast<engine::Template*>(dialog->obj())->Root().name, "Dialog");
  EXPECT_EQ(Count(console.Errors(), kDialog), 1);
}

TEST_F(ResourceManagerTest, AFolderWithoutTheBundleIsPassedOverQuietly) {
  // Nothing of that name in the writable folder, then a folder of that name: neither is an
  // error, and the shipped bundle loads.
  for (bool folderInTheWay : {false, true}) {
    // With a directory in place the path exists but cannot be opened as a bundle, so a test for
    // mere existence would not be enough to pass over it quietly.
    if (folderInTheWay) std::filesystem::create_directories(Writable() / kDialog);
    const auto dialog = ResourceManager::LoadPrefab("Assets/OVAssets/UI/Dialog.tpl", "GameObject");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Template*>(dialog->obj())->Root().name, "Dialog");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(console.Errors().empty()) << console.Errors().front();
    // Drops the open bundle and steps a frame, so that the second round has to search the folders
    // again instead of reusing the bundle of the first.
    ResourceManager::LoadAssetBundle(kDialog, false)->Delete();
    player.Frames(1);
  }
}

TEST_F(ResourceManagerTest, DamagedBundlesAreErrorsNamingTheFileAndLoadAsAbsent) {
  std::string good;
  {
    // The intact bytes are read before the loop overwrites the file, and the damaged variants are
    // derived from them.
    std::ifstream in(Package() / kPanel, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string version = good;
  version[8] = '\x63';  // a format version this build does not read
  std::string count = good;
  // All four bytes get the same value, so the count is 4294967295 in either byte order. The reader
  // has to refuse it without trying to make room for that many entries.
  count[12] = count[13] = count[14] = count[15] = '\xFF';  // four billion assets claimed
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"not a bundle", "hello"},
      {"truncated", good.substr(0, good.size() - 7)},
      {"wrong version", version},
      {"huge count", count},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared in each round so that the expected counts of 1 belong to the current case alone.
    console.Clear();
    {
      // The inner scope closes the stream, which flushes the bytes before the load below reads the
      // file.
      std::ofstream out(Package() / kPanel, std::ios::binary | std::ios::trunc);
      out << c.bytes;
    }
    EXPECT_EQ(ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject"), nullptr);
    // Two separate errors are expected: one with the full path, from reading the damaged file, and
    // one with the bare bundle name, once the search has ended without a result.
    EXPECT_EQ(Count(console.Errors(), (Package() / kPanel).string()), 1);
    EXPECT_EQ(Count(console.Errors(), std::string("LoadAssetBundle has not find ") + kPanel), 1);
  }
}

TEST_F(ResourceManagerTest, MissingBundlesAreLoggedAndLoadAsAbsent) {
  // The file is removed before the first load that needs it, so no open copy can stand in for it.
  std::filesystem::remove(Package() / kTexture);
  const auto panel = ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  // The missing dependency is logged; the template loads without it (see below).
  EXPECT_EQ(Count(console.Errors(), std::string("LoadAssetBundle has not find ") + kTexture), 1);
  EXPECT_NE(panel, nullptr);
  console.Clear();
  // The bundle name comes from the asset path: "Assets/" is dropped, slashes become underscores,
  // letters are lowered and ".ov" is added. Comparing the whole list also shows that this is the
  // one error logged.
  EXPECT_EQ(ResourceManager::LoadPrefab("Assets/OVAssets/UI/Nothing.tpl", "GameObject"), nullptr);
  EXPECT_EQ(console.Errors(),
            std::vector<std::string>{"LoadAssetBundle has not find ovassets_ui_nothing.tpl.ov"});
  console.Clear();
  // A sprite is looked up through its wrapper: "UI/icons/silver.png" becomes
  // "Assets/OVBuilder/UI/icons/silver.asset", and that path gives the bundle name in the error.
  // The second line, with the wrapper's path, is an ordinary message and not an error.
  EXPECT_EQ(ResourceManager::LoadSprite("UI/icons/silver.png"), nullptr);
  EXPECT_EQ(
      Count(console.Errors(), "LoadAssetBundle has not find ovbuilder_ui_icons_silver.asset.ov"),
      1);
  EXPECT_EQ(Count(console.Messages(), "null, not found Assets/OVBuilder/UI/icons/silver.asset"), 1);
}

TEST_F(ResourceManagerTest, SpritesComeFromTheirWrappers) {
  engine::Sprite* sprite = ResourceManager::LoadSprite("UI/icons/gold.png");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->GetTexture()->PixelAt(0, 0), 0xFFD700FFu);
  auto* wrapper = dynamic_cast<engine::OVSpriteObj*>(
      ResourceManager::LoadAsset("Assets/OVBuilder/UI/icons/gold.asset"));
  ASSERT_NE(wrapper, nullptr);
  // Loading the wrapper directly leads to the same sprite object, not to a second copy.
  EXPECT_EQ(wrapper->sprite(), sprite);
  EXPECT_EQ(ResourceManager::LoadAsset("Assets/OVAssets/UI/Panel.tpl"),
            nullptr);  // not a data asset
  console.Clear();
  // An empty path gives null before anything is looked up or logged, unlike a path that is not
  // found.
  EXPECT_EQ(ResourceManager::LoadSprite(""), nullptr);
  EXPECT_TRUE(console.Lines().empty());
}

// A data asset that is not a sprite wrapper. It ignores its fields, since just its type matters to
// the test below.
class OtherData final : public engine::DataAsset {
 public:
  std::string TypeName() const override { return "OtherData"; }
  void Load(const engine::FieldReader&) override {}
};

TEST_F(ResourceManagerTest, ASpritePathWrappingAnotherDataTypeIsAnInvalidCast) {
  // The type has to be registered before the bundle is read, because the asset's "type" text is
  // what selects the class to create.
  engine::DataAssetTypes::Register<OtherData>("OtherData");
  orvo::test::WriteBundle(
      Package() / "ovbuilder_ui_odd.asset.ov",
      {{"odd.asset", engine::AssetType::DataAsset, R"({"type": "OtherData"})"}});
  // A wrapper of the wrong type throws, whereas an absent one gives null. Callers have to tell
  // these two outcomes apart.
  EXPECT_THROW(ResourceManager::LoadSprite("UI/odd.png"), std::runtime_error);
}

TEST_F(ResourceManagerTest, LooseFileModeLoadsNoAssets) {
  Orvo::ConfigManager::IsUseAssetBundle = false;
  console.Clear();
  EXPECT_EQ(ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject"), nullptr);
  EXPECT_EQ(ResourceManager::LoadSprite("UI/icons/gold.png"), nullptr);
  EXPECT_EQ(ResourceManager::LoadAsset("Assets/OVBuilder/UI/icons/gold.asset"), nullptr);
  EXPECT_TRUE(console.Lines().empty());
  // An empty pool shows that not even the manifest's bundle was opened in this mode.
  EXPECT_TRUE(Pool().ObjDic().empty());
  // Audio and asynchronous prefab loads give nothing in either mode. The order false, true also
  // leaves the flag on when the test ends.
  for (const bool mode : {false, true}) {
    Orvo::ConfigManager::IsUseAssetBundle = mode;
    EXPECT_EQ(ResourceManager::LoadAudio("click"), nullptr);
    bool called = false;
    ResourceManager::LoadPrefabAsync(
        "Assets/OVAssets/UI/Panel.tpl", "GameObject",
        std::function<void(std::shared_ptr<Orvo::RefObject>)>(
            [&called](std::shared_ptr<Orvo::RefObject>) { called = true; }));
    // The frames run while the captured local is still alive, giving deferred work a chance to
    // reach the callback.
    player.Frames(2);
    EXPECT_FALSE(called);
  }
}

TEST_F(ResourceManagerTest, TheManifestLoadsOnceAndItsBundleGoesAtTheNextPass) {
  AssetBundleManager* manager = AssetBundleManager::Instance();
  ASSERT_NE(manager->manifest.Get(), nullptr);
  EXPECT_EQ(manager->manifest->GetAllDependencies(kPanel), std::vector<std::string>{kTexture});
  // The bundle is tracked with no time left, not the ten seconds of other bundles, so the very
  // next pass releases it.
  EXPECT_FLOAT_EQ(Lifetime("android"), 0);
  player.Frames(1);
  EXPECT_EQ(Pool().GetTimeObject("android"), nullptr);
  EXPECT_EQ(Count(console.Messages(), "android AB Released"), 1);
  // A sweep for unused assets would take the manifest if nothing held it; the manager's own
  // reference is what keeps it.
  player->Assets().UnloadUnused();
  EXPECT_NE(manager->manifest.Get(), nullptr);  // kept after its bundle went

  // The result is dropped; the path lookup is used here so that the check of ResDic after
  // Restart() follows real use.
  manager->fullPath2OVPath("Assets/OVAssets/UI/Panel.tpl");
  manager->Restart();
  EXPECT_EQ(manager->manifest.Get(), nullptr);
  EXPECT_TRUE(manager->ResDic().empty());
  // Restart() leaves the manifest empty, so it has to be loaded again by an explicit call.
  manager->LoadAssetBundleManifest();
  EXPECT_NE(manager->manifest.Get(), nullptr);
}

TEST_F(ResourceManagerTest, WithoutTheManifestBundleTheManifestStaysAbsent) {
  // This must come before Instance(), which loads the manifest.
  std::filesystem::remove(Package() / "android");
  AssetBundleManager* manager = AssetBundleManager::Instance();
  EXPECT_EQ(manager->manifest.Get(), nullptr);
  EXPECT_EQ(Count(console.Errors(), "LoadAssetBundle has not find android"), 1);
}

// On the device the package's bundles are named "<data folder>!assets/android/..."; off the
// device such a name opens the streaming folder's file, so an emulated Android run finds them.
class AndroidResourceTest : public orvo::test::ResourceFixture {
 protected:
  AndroidResourceTest() : ResourceFixture(engine::RuntimePlatform::Android) {}
};

TEST_F(AndroidResourceTest, PackagedAssetsScriptsAndScenesAreFound) {
  using engine::AssetType;
  const std::string package = engine::Application::DataPath() + "!assets/android";
  // The package is last in the search order, so folders ahead of it can override what it holds.
  EXPECT_EQ(Orvo::ConfigManager::Instance()->ResSearchPaths().back(), package);
  // The script module "Game.main" maps to this name: prefix "lua_", dots to underscores, lower
  // case. Scene "Second" maps in the same way to "scenes_second.scene.ov", while the asset inside
  // keeps its capital letter.
  orvo::test::WriteBundle(Package() / "lua_game_main.txt.ov", {{"main", AssetType::Text, "x=1"}});
  orvo::test::WriteBundle(Package() / "scenes_second.scene.ov",
                          {{"Second.scene", AssetType::Scene, R"({"objects": [{"name": "R"}]})"}});

  EXPECT_NE(AssetBundleManager::Instance()->manifest.Get(), nullptr);
  EXPECT_NE(ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject"), nullptr);
  EXPECT_NE(ResourceManager::LoadSprite("UI/icons/gold.png"), nullptr);
  std::string module = "Game.main";
  const auto script = ResourceManager::CustomLoader(module);
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(std::string(script->begin(), script->end()), "x=1");
  const auto scene = Orvo::SceneBundles::Find("Second");
  ASSERT_TRUE(scene.has_value());
  EXPECT_EQ(scene->roots.at(0).name, "R");
  EXPECT_TRUE(console.Errors().empty()) << console.Errors().front();

  // A bundle the package lacks does not open (the device cannot test for it first).
  EXPECT_EQ(ResourceManager::LoadAssetBundle("none.ov", false), nullptr);
  EXPECT_EQ(Count(console.Errors(), "LoadAssetBundle has not find none.ov"), 1);
}

// A device may lack a dependency: the template still loads, with that reference empty, and
// the log (console and the log file's hook) names file, object, field and path.
TEST_F(ResourceManagerTest, ATemplateWhoseAssetReferenceDoesNotResolveLoadsWithItEmpty) {
  std::vector<std::string> logged;
  Orvo::Logger::LogLevel = 2;
  // The hook captures a local vector by reference, so it must be taken out before the test
  // returns. That is done straight after the load, ahead of the ASSERT lines that could leave
  // early.
  Orvo::Logger::logErr = [&logged](const std::string& m) { logged.push_back(m); };
  std::filesystem::remove(Package() / kTexture);
  const auto holder = ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  Orvo::Logger::logErr = nullptr;
  ASSERT_NE(holder, nullptr);
  auto* panel = dynamic_cast<engine::Template*>(holder->obj());
  ASSERT_NE(panel, nullptr);
  engine::GameObject* copy = panel->Instantiate();
  auto* image = copy->GetTransform()->Find("Icon")->GetGameObject()->GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sprite(), nullptr);
  const std::string why =
      "object 'Panel/Icon': field 'sprite': no asset at 'Assets/OVAssets/UI/icons/gold.png'";
  EXPECT_EQ(Count(logged, why), 1);
  EXPECT_EQ(Count(logged, "Panel.tpl"), 1) << "names the file";
  EXPECT_EQ(Count(console.Errors(), why), 1);
  // Loaded again from the open bundle: reported once, where it was read.
  ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "GameObject");
  // The second load reuses the open bundle and does not read the template again, so the count
  // stays at 1.
  EXPECT_EQ(Count(console.Errors(), why), 1);
}

// A bundle that lacks the asset asked of it says so where the load happens (the load still
// gives absent), so a script does not fail later on a nil.
TEST_F(ResourceManagerTest, ABundleLackingTheAssetAskedOfItIsReportedWhereTheLoadHappens) {
  using engine::AssetType;
  EXPECT_EQ(ResourceManager::LoadPrefab("Assets/OVAssets/UI/Panel.tpl", "Sprite"), nullptr);
  EXPECT_EQ(Count(console.Errors(), "bundle ovassets_ui_panel.tpl.ov holds no Sprite Panel.tpl"),
            1);
  // The file name is the one scene "Empty" maps to, but the scene inside has another name. The
  // bundle therefore opens and the failure comes from the lookup within it.
  orvo::test::WriteBundle(Package() / "scenes_empty.scene.ov",
                          {{"Other.scene", AssetType::Scene, R"({"objects": []})"}});
  EXPECT_FALSE(Orvo::SceneBundles::Find("Empty").has_value());
  EXPECT_EQ(Count(console.Errors(), "bundle scenes_empty.scene.ov holds no Scene Empty.scene"), 1);
}

TEST(OVResRecorder, RecordsNamesOnceWithTheirManifestCompanions) {
  // The recorder is a shared instance, so it is released first to start from its defaults and
  // again at the end to leave nothing for other tests.
  Orvo::OVResRecorder::Release();
  Orvo::OVResRecorder* recorder = Orvo::OVResRecorder::instance();
  EXPECT_EQ(recorder->GetResList(),
            (std::vector<std::string>{"lua_*", "protobuf_*", "ovassets_shaders*"}));
  // With true, a name brings its ".manifest" companion; with false it is added alone. Repeats are
  // ignored, including a companion recorded by its own name, so four calls add three names to the
  // three defaults.
  recorder->Record("a.ov", true);
  recorder->Record("a.ov", true);
  recorder->Record("b.ov", false);
  recorder->Record("a.ov.manifest", true);
  EXPECT_EQ(recorder->GetResList(),
            (std::vector<std::string>{"lua_*", "protobuf_*", "ovassets_shaders*", "a.ov",
                                      "a.ov.manifest", "b.ov"}));
  // Init() discards the recorded names and puts the three default patterns back.
  recorder->Init();
  EXPECT_EQ(recorder->GetResList().size(), 3u);
  Orvo::OVResRecorder::Release();
}

}  // namespace
