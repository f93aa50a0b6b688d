/*
 * Reads a scene's description out of its asset bundle without going through ResourceManager's
 * pool. Find opens the manifest bundle, the dependencies and then the scene's own bundle through
 * one Opened, which closes them again on return. What must outlive the read is the scene asset, so
 * the description carries it in a HeldScene.
 */
#include "resources/SceneBundles.h"

#include <memory>
#include <vector>

#include "core/ConfigManager.h"
#include "engine/console/Console.h"
#include "engine/content/Bundle.h"
#include "engine/content/BundleManifest.h"
#include "engine/content/PackagePath.h"
#include "engine/scene/Template.h"
#include "resources/BundleNames.h"
#include "resources/ResourceManager.h"

namespace Orvo {
namespace {

// Keeps a scene's assets for its activation.
class HeldScene final : public engine::FieldResolver {
 public:
  explicit HeldScene(engine::SceneAsset* scene) : scene_(scene) {}
  engine::GameObject* ObjectAt(std::string_view) const override { return nullptr; }
  engine::Asset* AssetAt(std::string_view path, std::string_view type) const override {
    return scene_ ? scene_->AssetAt(path, type) : nullptr;
  }

 private:
  engine::AssetRef<engine::SceneAsset> scene_;
};

// Bundles opened for one read, closed (keeping what was loaded) when it ends.
class Opened {
 public:
  // Runs on the early returns of Find too. A bundle destroyed in the meantime leaves its reference
  // empty and is skipped.
  ~Opened() {
    for (const engine::Ref<engine::Bundle>& b : opened_) {
      if (engine::Bundle* bundle = b.Get()) bundle->Unload(false);
    }
  }
  engine::Bundle* Open(const std::string& name) {
    // A bundle that was already open is not recorded, so the destructor leaves it open for its
    // other users.
    if (engine::Bundle* open = engine::Bundle::Find(name)) return open;
    for (const std::string& folder :
         {ConfigManager::WriteablePath(), ConfigManager::BuildABPath()}) {
      const std::string file = folder + "/" + name;
      if (engine::Bundle* bundle = engine::Bundle::LoadFromFileIfPresent(file)) {
        opened_.emplace_back(bundle);
        return bundle;
      }
    }
    return nullptr;
  }

 private:
  std::vector<engine::Ref<engine::Bundle>> opened_;
};

}  // namespace

std::string SceneBundles::BundleOf(const std::string& sceneName) {
  return BundleNames::AssetBundle("Assets/Scenes/" + sceneName + ".scene");
}

std::optional<engine::SceneDescription> SceneBundles::Find(const std::string& sceneName) {
  ResourceManager::UseBundleNames();
  const std::string bundleName = BundleOf(sceneName);
  Opened opened;
  std::vector<std::string> dependencies;
  if (engine::Bundle* manifestBundle = opened.Open(ConfigManager::PlatformPath())) {
    const engine::AssetRef<engine::BundleManifest> manifest(
        manifestBundle->LoadAsset<engine::BundleManifest>("AssetBundleManifest",
                                                          "AssetBundleManifest"));
    // Without a manifest the list stays empty and the scene's bundle is still tried.
    if (manifest) dependencies = manifest->GetAllDependencies(bundleName);
  }
  // Opened before the scene is loaded, so that its references into them can resolve; one that is
  // not found is passed over.
  for (const std::string& dependency : dependencies)
    opened.Open(dependency);
  engine::Bundle* bundle = opened.Open(bundleName);
  if (bundle == nullptr) return std::nullopt;
  auto* scene = bundle->LoadAsset<engine::SceneAsset>(sceneName + ".scene", "Scene");
  if (scene == nullptr) {
    engine::Console::LogError("bundle " + bundleName + " holds no Scene " + sceneName + ".scene");
    return std::nullopt;
  }
  engine::SceneDescription description = scene->Description();
  description.name = sceneName;
  // Takes hold of the scene asset before `opened` unloads the bundles.
  description.assets = std::make_shared<HeldScene>(scene);
  return description;
}

}  // namespace Orvo
