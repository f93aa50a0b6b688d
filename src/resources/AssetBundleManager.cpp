/*
 * Turns script, descriptor and asset paths into bundle names through one caching helper, and
 * fetches the manifest that tells which bundles depend on which. The conversions need separate
 * maps because the same key converts differently: "UI/Login" becomes "ui_login" for a script but
 * "ui/login" for a descriptor. The manifest comes through ResourceManager, and Restart puts
 * everything back to the state before loading.
 */
#include "resources/AssetBundleManager.h"

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "engine/content/Bundle.h"
#include "resources/BundleNames.h"
#include "resources/ResourceManager.h"

namespace Orvo {
namespace {

// A conversion that throws leaves the cache untouched, because the insert comes after it; a too
// short asset path therefore throws again on the next call.
template <class Convert>
std::string Cached(std::unordered_map<std::string, std::string>& cache, const std::string& key,
                   Convert convert) {
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  std::string value = convert(key);
  cache.emplace(key, value);
  return value;
}

}  // namespace

std::string AssetBundleManager::luaPath2OVPath(const std::string& luaPath) {
  return Cached(luaDic, luaPath, [](const std::string& p) { return BundleNames::LuaPart(p); });
}

std::string AssetBundleManager::pbPath2OVPath(const std::string& pbPath) {
  return Cached(pbDic, pbPath, [](const std::string& p) { return BundleNames::PbPart(p); });
}

std::string AssetBundleManager::fullPath2OVPath(const std::string& fullPath) {
  return Cached(resDic, fullPath, [](const std::string& p) { return BundleNames::AssetBundle(p); });
}

std::string AssetBundleManager::res2AssetPath(const std::string& path) const {
  return BundleNames::SpriteAssetPath(path);
}

void AssetBundleManager::LoadAssetBundleManifest() {
  // False skips the dependencies: the list of them is in the very manifest being fetched here.
  const std::shared_ptr<TimeObject> holder =
      ResourceManager::LoadAssetBundle(ConfigManager::PlatformPath(), false);
  if (holder == nullptr) return;
  if (engine::Bundle* bundle = holder->obj()) {
    manifest = engine::AssetRef<engine::BundleManifest>(
        bundle->LoadAsset<engine::BundleManifest>("AssetBundleManifest", "AssetBundleManifest"));
    if (!manifest) {
      Logger::LogError("bundle " + ConfigManager::PlatformPath() +
                       " holds no AssetBundleManifest AssetBundleManifest");
    }
  }
  // Reached even when the asset was not found. `manifest` takes its reference first, and the pool
  // unloads with Unload(false), which keeps loaded assets.
  holder->Delete();
}

void AssetBundleManager::Restart() {
  manifest.Reset();
  luaDic.clear();
  resDic.clear();
  pbDic.clear();
}

}  // namespace Orvo
