/*
 * Sets up a player whose game folder holds a small set of linked bundles, ready for tests of
 * bundle loading. The constructor fixes the platform, log level and bundle mode, writes the files,
 * and then creates the configuration manager. Two templates and a sprite wrapper share one texture
 * bundle, which lets tests look at shared dependencies.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ConfigManager.h"
#include "core/DefaultScenes.h"
#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/player/Application.h"
#include "engine/player/Time.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace orvo::test {

// A game with built bundles: the sprite "UI/icons/gold.png" (texture and wrapper), the
// templates "Assets/OVAssets/UI/Panel.tpl" and "Assets/OVAssets/UI/Dialog.tpl" whose images
// show it, and the manifest. Runs on a quarter-second step, logging to the console, presenting
// the platform it is given (the desktop development editor by default).
class ResourceFixture : public ::testing::Test {
 protected:
  // The names follow from the asset paths: "Assets/" is dropped, slashes become underscores,
  // letters are lowered and .ov is added. They must match the manifest, which is built from the
  // same constants.
  static constexpr const char* kTexture = "ovassets_ui_icons_gold.png.ov";
  static constexpr const char* kWrapper = "ovbuilder_ui_icons_gold.asset.ov";
  static constexpr const char* kPanel = "ovassets_ui_panel.tpl.ov";
  static constexpr const char* kDialog = "ovassets_ui_dialog.tpl.ov";

  // The settings and files come before ConfigManager::Instance(), so the manager finds them in
  // place when it is first asked for.
  explicit ResourceFixture(
      engine::RuntimePlatform platform = engine::RuntimePlatform::DesktopEditor)
      : player(0.25) {
    engine::Application::SetPlatform(platform);
    Orvo::Logger::LogLevel = 1;
    Orvo::ConfigManager::IsUseAssetBundle = true;
    Orvo::RegisterFrameworkTypes();
    WriteGame(Package());
    Orvo::ConfigManager::Instance();
  }
  // The level is static and would otherwise carry over into the next test.
  ~ResourceFixture() override { Orvo::Logger::LogLevel = 0; }

  // The folder is the android one whatever platform is presented, including the default desktop
  // editor.
  std::filesystem::path Package() const {
    return player.Game().Path() / "Assets/StreamingAssets/android";
  }
  std::filesystem::path Writable() const { return player.Game().Path() / "files/0"; }

  // The root name is a parameter so that Panel and Dialog differ in nothing else. The child's
  // image names the texture file but asks for it as a Sprite.
  static std::string TemplateJson(const std::string& root) {
    return R"({"objects": [{"name": ")" + root + R"(", "transform": {"position": [1, 2, 0]},
      "children": [{"name": "Icon", "components": [{"type": "Image", "fields": {
        "sprite": {"$asset": "Assets/OVAssets/UI/icons/gold.png", "type": "Sprite"}}}]}]}]})";
  }

  // Takes the folder as an argument, so a test can write the same set a second time somewhere
  // else.
  void WriteGame(const std::filesystem::path& folder) {
    using engine::AssetType;
    WriteBundle(folder / kTexture, {{"gold.png", AssetType::Texture2D, MakePng(4, 4, 0xFFD700FF)}});
    WriteBundle(
        folder / kWrapper,
        {{"gold.asset", AssetType::DataAsset,
          R"({"type": "OVSpriteObj", "fields": {"sprite": {"$asset": "Assets/OVAssets/UI/icons/gold.png", "type": "Sprite"}}})"}});
    WriteBundle(folder / kPanel, {{"Panel.tpl", AssetType::Template, TemplateJson("Panel")}});
    WriteBundle(folder / kDialog, {{"Dialog.tpl", AssetType::Template, TemplateJson("Dialog")}});
    // The manifest bundle has the name of the package folder and no extension. Its JSON gives the
    // panel, the dialog and the wrapper the texture bundle as their one dependency, and gives the
    // texture an empty list.
    WriteBundle(folder / "android",
                {{"AssetBundleManifest", AssetType::AssetBundleManifest,
                  std::string(R"({"bundles": {")") + kPanel + R"(": [")" + kTexture + R"("], ")" +
                      kDialog + R"(": [")" + kTexture + R"("], ")" + kWrapper + R"(": [")" +
                      kTexture + R"("], ")" + kTexture + R"(": []}})"}});
  }

  // Counts lines that contain the text, so a line holding it twice still counts once.
  static int Count(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& line : lines)
      n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

  // Built before the constructor body runs, which needs its game folder to work out where the
  // bundles go.
  TestPlayer player;
  engine::ConsoleCapture console;
};

}  // namespace orvo::test
