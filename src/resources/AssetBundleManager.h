#pragma once
#include <string>
#include <unordered_map>

#include "core/MonoSingleton.h"
#include "engine/content/Asset.h"
#include "engine/content/BundleManifest.h"

namespace Orvo {

// In asset-bundle mode, names the bundle files that hold scripts, descriptors, assets and
// sprites (the rules are BundleNames'). Each conversion keeps a cache keyed by the argument as
// given, without normalisation; the caches only grow until Restart. Main thread only.
class AssetBundleManager : public MonoSingleton<AssetBundleManager> {
 public:
  // The part that fills "?" of the Lua pattern: separators as "_", lower case.
  std::string luaPath2OVPath(const std::string& luaPath);
  // The part that fills "?" of the descriptor pattern: lower case.
  std::string pbPath2OVPath(const std::string& pbPath);
  // The bundle file of an asset path. Throws std::invalid_argument below 7 characters.
  std::string fullPath2OVPath(const std::string& fullPath);
  // The data asset that wraps a sprite; not cached. Throws std::invalid_argument below 3
  // characters.
  std::string res2AssetPath(const std::string& path) const;

  // Opens the manifest bundle (ConfigManager::PlatformPath(), "android") without dependencies,
  // keeps its asset "AssetBundleManifest" in `manifest` and ends the bundle's lifetime, so that
  // the pool unloads it at its next pass. The manifest stays null when the bundle is missing.
  void LoadAssetBundleManifest();
  void Dispose() override {}
  // Clears the path caches and drops the manifest (a manager hook the framework never calls).
  void Restart() override;

  // Which bundles each bundle depends on; null before the manifest loads and after Restart.
  engine::AssetRef<engine::BundleManifest> manifest;

  const std::unordered_map<std::string, std::string>& LuaDic() const { return luaDic; }
  const std::unordered_map<std::string, std::string>& ResDic() const { return resDic; }
  const std::unordered_map<std::string, std::string>& PbDic() const { return pbDic; }

 protected:
  // Loads the manifest (boot step 13, asset-bundle mode only).
  void Init() override { LoadAssetBundleManifest(); }

 private:
  std::unordered_map<std::string, std::string> luaDic;
  std::unordered_map<std::string, std::string> resDic;
  std::unordered_map<std::string, std::string> pbDic;
};

}  // namespace Orvo
