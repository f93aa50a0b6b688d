// The asset loaders of ResourceManager (its script and descriptor loaders are in
// ResourceManager.cpp).
#include <stdexcept>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "engine/content/AudioClip.h"
#include "engine/content/Bundle.h"
#include "engine/content/BundleManifest.h"
#include "engine/content/DataAsset.h"
#include "engine/content/OVSpriteObj.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"
#include "engine/scene/Template.h"
#include "resources/AssetBundleManager.h"
#include "resources/AutoReleasePool.h"
#include "resources/BundleNames.h"
#include "resources/ResourceManager.h"

namespace Orvo {
namespace {

std::string BundleOfPath(std::string_view projectPath) {
  try {
    return BundleNames::AssetBundle(projectPath);
  } catch (const std::invalid_argument&) {
    return "";
  }
}

void OpenDependencies(const std::string& bundleName) {
  const engine::BundleManifest* manifest = AssetBundleManager::Instance()->manifest.Get();
  if (manifest == nullptr) {
    // Without the manifest the dependencies are unknown; the bundle itself still loads.
    Logger::LogError("LoadAssetBundle has no manifest to find the dependencies of " + bundleName);
    return;
  }
  AutoReleasePool* pool = AutoReleasePool::Instance();
  for (const std::string& dependency : manifest->GetAllDependencies(bundleName)) {
    if (TimeObject* held = pool->GetTimeObject(dependency)) {
      held->Restore();
    } else {
      ResourceManager::LoadAssetBundle(dependency, false);
    }
  }
}

}  // namespace

void ResourceManager::Init() {
  UseBundleNames();
}

void ResourceManager::UseBundleNames() {
  engine::Player::Current()->Assets().SetBundleNamer(&BundleOfPath);
}

std::shared_ptr<TimeObject> ResourceManager::LoadAssetBundle(const std::string& bundleName,
                                                             bool withDepends) {
  Instance();  // the engine resolves references between bundles by this manager's rule
  if (withDepends) OpenDependencies(bundleName);
  AutoReleasePool* pool = AutoReleasePool::Instance();
  if (const auto it = pool->ObjDic().find(bundleName); it != pool->ObjDic().end()) {
    it->second->Restore();
    return it->second;
  }
  const bool android = engine::Application::Platform() == engine::RuntimePlatform::Android;
  for (const std::string& folder : ConfigManager::Instance()->ResSearchPaths()) {
    const std::string full = folder + "/" + bundleName;
    if (!IsLoadFromThisPath(full)) continue;
    // A folder without the file is passed over quietly (one open() is the probe and the read);
    // a file that exists but does not open (damaged, hostile) is reported by the engine and
    // the search goes on, as on the device, where every load reports.
    engine::Bundle* bundle =
        android ? engine::Bundle::LoadFromFile(full) : engine::Bundle::LoadFromFileIfPresent(full);
    if (bundle != nullptr) {
      return TimeObject::Create(bundle, bundleName);
    }
  }
  Logger::LogError("LoadAssetBundle has not find " + bundleName);
  return nullptr;
}

std::shared_ptr<RefObject> ResourceManager::LoadPrefab(const std::string& path,
                                                       const std::string& type) {
  if (path.empty() || !ConfigManager::IsUseAssetBundle) return nullptr;
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string bundleName = AssetBundleManager::Instance()->fullPath2OVPath(path);
  const std::shared_ptr<TimeObject> holder = LoadAssetBundle(bundleName, true);
  if (holder == nullptr || holder->obj() == nullptr) return nullptr;
  engine::Asset* asset = holder->obj()->LoadAsset(name, type);
  if (asset == nullptr) {
    // Said here, where the load happens, rather than as a nil the script trips over later.
    Logger::LogError("bundle " + bundleName + " holds no " + type + " " + name);
    return nullptr;
  }
  if (!asset->ProjectPath().starts_with("Assets/")) asset->SetProjectPath(path);
  // A reference into a bundle that is missing leaves that field empty; the template itself
  // loads. Logged here so that the log file has it too.
  if (auto* loaded = dynamic_cast<engine::Template*>(asset)) {
    for (const std::string& missing : loaded->TakeMissingAssets())
      Logger::LogError(missing);
  }
  return RefObject::Create(asset);
}

engine::DataAsset* ResourceManager::LoadAsset(const std::string& assetPath) {
  const std::shared_ptr<RefObject> holder = LoadPrefab(assetPath, "DataAsset");
  return holder ? dynamic_cast<engine::DataAsset*>(holder->obj()) : nullptr;
}

engine::Sprite* ResourceManager::LoadSprite(const std::string& path) {
  if (path.empty() || !ConfigManager::IsUseAssetBundle) return nullptr;
  const std::string assetPath = AssetBundleManager::Instance()->res2AssetPath(path);
  engine::DataAsset* asset = LoadAsset(assetPath);
  if (asset == nullptr) {
    Logger::Log("null, not found " + assetPath);
    return nullptr;
  }
  auto* wrapped = dynamic_cast<engine::OVSpriteObj*>(asset);
  if (wrapped == nullptr) {
    throw std::runtime_error("Specified cast is not valid: the data asset at " + assetPath +
                             " is a " + asset->TypeName() + ", not an OVSpriteObj");
  }
  return wrapped->sprite();
}

engine::AudioClip* ResourceManager::LoadAudio(const std::string& /*name*/) {
  return nullptr;
}

void ResourceManager::LoadPrefabAsync(const std::string& /*path*/, const std::string& /*type*/,
                                      Callback<std::shared_ptr<RefObject>> /*callback*/) {}

}  // namespace Orvo
