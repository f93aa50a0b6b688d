/*
 * Packs a small temporary game in process and checks what comes out: bundle names, the single
 * entry in each, its type and its direct dependencies. SetUp writes the same source tree for each
 * test, Pack runs the command on it, and the checks then read the captured streams or open the
 * written files. Dependencies are looked up in the manifest bundle "android", so a pack must have
 * succeeded before they can be asked for. Other tests cover the listing that writes nothing,
 * rebuilding after an edit, and assets that stop the build.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/BundleFile.h"
#include "engine/content/BundleManifest.h"
#include "pack/PackCommand.h"
#include "pack/PackFixture.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

// A game with a template whose image shows a sprite, a material, audio and a scene.
class AssetPackTest : public orvo::test::PackFixture {
 protected:
  // The same gold.png is referenced twice, by the material without a type and by the template as a
  // Sprite, so both forms of reference are covered. No source is written for
  // ovbuilder_ui_icons_gold.asset.ov, which the tests still expect: the pack makes it.
  void SetUp() override {
    game.Write("Assets/OVAssets/UI/icons/gold.png", orvo::test::MakePng(2, 2, 0xFFFFFFFF));
    game.Write("Assets/OVAssets/Audio/click.wav", orvo::test::MakeWave(1, 8000, 80));
    game.Write("Assets/OVAssets/Shaders/Gray.shader", R"({"name": "Game/Gray"})");
    game.Write(
        "Assets/OVAssets/Materials/gray.material",
        R"({"shader": "Game/Gray", "properties": {"_MainTex": {"$asset": "Assets/OVAssets/UI/icons/gold.png"}}})");
    game.Write("Assets/OVAssets/UI/Panel.tpl",
               R"({"objects": [{"name": "Panel", "children": [{"name": "Icon",
      "components": [{"type": "Image", "fields": {"sprite": {"$asset": "Assets/OVAssets/UI/icons/gold.png", "type": "Sprite"}}}]}]}]})");
    game.Write("Assets/Scenes/LaunchScene.scene",
               R"({"objects": [{"name": "Main", "components": [{"type": "Main"}]}]})");
    game.Write("Assets/Lua/main.lua", "print('main')\n");
    game.Write("Assets/OVAssets/readme.md", "not an asset kind: skipped");
  }
  // Puts the game folder in front of the given arguments, so Pack({"--list"}) runs as the folder
  // followed by --list.
  int Pack(std::vector<std::string> args = {}) {
    args.insert(args.begin(), game.Str());
    return RunPack(args);
  }
  // Returns the direct dependencies the manifest records for a bundle, each followed by a space.
  // None gives "", and one gives its name with a trailing space, which the expected strings must
  // include.
  std::string Dependencies(const std::string& bundle) {
    const auto manifest = engine::BundleFile::Open((Out() / "android").string());
    const auto* entry = manifest.Find("AssetBundleManifest");
    EXPECT_NE(entry, nullptr);
    const auto data = manifest.Data(*entry);
    engine::BundleManifest* m = engine::BundleManifest::Parse(data, "android");
    std::string text;
    for (const std::string& d : m->GetDirectDependencies(bundle))
      text += d + " ";
    // The names are already copied into text, so the parsed manifest can be destroyed before
    // returning.
    engine::Object::DestroyImmediate(m);
    return text;
  }

  orvo::test::TestPlayer player;  // parsing the manifest makes an asset
};

TEST_F(AssetPackTest, EveryAssetBecomesItsOwnBundleWithItsDependencies) {
  ASSERT_EQ(Pack(), 0) << err.str();
  // A name is the path below Assets in lower case, with slashes turned into underscores and ".ov"
  // added: Assets/OVAssets/UI/Panel.tpl becomes ovassets_ui_panel.tpl.ov. Scripts drop the Lua
  // folder's case too and end in .txt instead of .lua.
  EXPECT_EQ(Bundles(), (std::vector<std::string>{
                           "android", "lua_main.txt.ov", "ovassets_audio_click.wav.ov",
                           "ovassets_materials_gray.material.ov", "ovassets_shaders_gray.shader.ov",
                           "ovassets_ui_icons_gold.png.ov", "ovassets_ui_panel.tpl.ov",
                           "ovbuilder_ui_icons_gold.asset.ov", "scenes_launchscene.scene.ov"}));
  // The material names its shader by "Game/Gray" and not through $asset, and only the texture is
  // listed as its dependency.
  const struct {
    const char* bundle;
    const char* asset;
    engine::AssetType type;
    const char* dependencies;
  } cases[] = {
      {"ovassets_ui_panel.tpl.ov", "Panel.tpl", engine::AssetType::Template,
       "ovassets_ui_icons_gold.png.ov "},
      {"ovbuilder_ui_icons_gold.asset.ov", "gold.asset", engine::AssetType::DataAsset,
       "ovassets_ui_icons_gold.png.ov "},
      {"ovassets_materials_gray.material.ov", "gray.material", engine::AssetType::Material,
       "ovassets_ui_icons_gold.png.ov "},
      {"ovassets_ui_icons_gold.png.ov", "gold.png", engine::AssetType::Texture2D, ""},
      {"ovassets_audio_click.wav.ov", "click.wav", engine::AssetType::AudioClip, ""},
      {"scenes_launchscene.scene.ov", "LaunchScene.scene", engine::AssetType::Scene, ""},
      {"lua_main.txt.ov", "main", engine::AssetType::Text, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bundle);
    const auto file = engine::BundleFile::Open((Out() / c.bundle).string());
    // Stops here on any other count, because the next checks index entry 0.
    ASSERT_EQ(file.Entries().size(), 1u);
    // Unlike the bundle name, the entry keeps the case and extension of the file, except that a
    // script is stored as plain "main".
    EXPECT_EQ(file.Entries()[0].name, c.asset);
    EXPECT_EQ(file.Entries()[0].type, static_cast<uint32_t>(c.type));
    EXPECT_EQ(Dependencies(c.bundle), c.dependencies);
  }
}

TEST_F(AssetPackTest, ListPrintsEveryBundleWithItsDependenciesAndWritesNothing) {
  ASSERT_EQ(Pack({"--list"}), 0) << err.str();
  EXPECT_NE(out.str().find("ovassets_ui_panel.tpl.ov: ovassets_ui_icons_gold.png.ov\n"),
            std::string::npos)
      << out.str();
  // A bundle without dependencies still gets a line, ending right after the colon.
  EXPECT_NE(out.str().find("ovassets_ui_icons_gold.png.ov:\n"), std::string::npos);
  EXPECT_NE(out.str().find("android:\n"), std::string::npos);
  // SetUp never creates the output folder, so its absence shows that listing wrote nothing.
  EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(AssetPackTest, AChangedAssetRebuildsItsBundleAndTheManifest) {
  ASSERT_EQ(Pack(), 0);
  // The new template has no Image, so its dependency on gold.png goes away. The manifest records
  // dependencies and has to be updated along with the template's bundle.
  game.Write("Assets/OVAssets/UI/Panel.tpl", R"({"objects": [{"name": "Panel"}]})");
  ASSERT_EQ(Pack(), 0);
  EXPECT_NE(out.str().find("  updated  ovassets_ui_panel.tpl.ov"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("  updated  android"), std::string::npos);
  EXPECT_EQ(Dependencies("ovassets_ui_panel.tpl.ov"), "");
  fs::remove(game.Path() / "Assets/OVAssets/Audio/click.wav");
  ASSERT_EQ(Pack(), 0);
  EXPECT_NE(out.str().find("  removed  ovassets_audio_click.wav.ov"), std::string::npos);
}

TEST_F(AssetPackTest, BrokenAssetsStopTheBuildNamingFileFieldAndPath) {
  // An object is named by its path from the root, as in 'Top/Kid', while a .asset has no objects
  // and its message goes straight to the field. The last case checks just the file name, leaving
  // the parser's wording open.
  const struct {
    const char* file;
    std::string content;
    const char* mentions;
  } cases[] = {
      {"Assets/OVAssets/UI/Broken.tpl",
       R"({"objects": [{"name": "B", "components": [{"type": "Image", "fields": {"sprite": {"$asset": "Assets/OVAssets/UI/none.png"}}}]}]})",
       "Assets/OVAssets/UI/Broken.tpl: object 'B': field 'sprite': no asset at "
       "'Assets/OVAssets/UI/none.png'"},
      {"Assets/OVBuilder/odd.asset",
       R"({"type": "OVSpriteObj", "fields": {"sprite": {"$asset": "Assets/x.png"}}})",
       "Assets/OVBuilder/odd.asset: field 'sprite': no asset at 'Assets/x.png'"},
      {"Assets/OVAssets/UI/Self.tpl",
       R"({"objects": [{"name": "S", "components": [{"type": "Image", "fields": {"me": {"$asset": "Assets/OVAssets/UI/Self.tpl"}}}]}]})",
       "reference cycle: Assets/OVAssets/UI/Self.tpl -> Assets/OVAssets/UI/Self.tpl"},
      {"Assets/OVAssets/UI/Odd.tpl",
       R"({"objects": [{"name": "Top", "children": [{"name": "Kid", "components": [{"type": "Imagee"}]}]}]})",
       "Assets/OVAssets/UI/Odd.tpl: object 'Top/Kid': unknown component type 'Imagee'"},
      {"Assets/Scenes/Odd.scene",
       R"({"objects": [{"name": "Main", "components": [{"type": "Mian"}]}]})",
       "Assets/Scenes/Odd.scene: object 'Main': unknown component type 'Mian'"},
      {"Assets/OVAssets/UI/bad.png", "not a png",
       "Assets/OVAssets/UI/bad.png: not a readable image"},
      {"Assets/OVAssets/UI/Bad.tpl", "{", "Assets/OVAssets/UI/Bad.tpl"},
  };
  // A good pack comes first, so that there is a set of bundles the failing runs must leave alone.
  ASSERT_EQ(Pack(), 0);
  const auto before = Bundles();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    game.Write(c.file, c.content);
    EXPECT_EQ(Pack(), 1);
    EXPECT_NE(err.str().find(c.mentions), std::string::npos) << err.str();
    EXPECT_EQ(Bundles(), before);  // nothing changed
    // Takes the broken file away again, or the next case would fail because of this one.
    fs::remove(game.Path() / c.file);
  }
}

}  // namespace
