#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "lua/Callback.h"
#include "resources/RefObject.h"
#include "resources/TimeObject.h"

namespace engine {
class AudioClip;
class DataAsset;
class Sprite;
}  // namespace engine

namespace Orvo {

// Loads what the framework and scripts ask for. This file holds the loaders of scripts and
// protobuf descriptors; both walk ConfigManager's search lists in order (the writable folder
// before the application's own files). In asset-bundle mode each script and descriptor is a
// single-asset bundle file, opened, read and closed within the call; in loose-file mode a plain
// file. Main thread only.
class ResourceManager : public MonoSingleton<ResourceManager> {
 public:
  // The framework's script loader. Rewrites `filepath` (the caller sees it): "." becomes "/",
  // and in asset-bundle mode the result becomes its bundle name. Returns the module's bytes, or
  // nothing when no search entry has it (an empty name logs an error). Throws when a bundle
  // opens but holds no text asset of the module's name.
  static std::optional<std::vector<uint8_t>> CustomLoader(std::string& filepath);
  // The raw descriptor file of `pbName`, or nothing.
  static std::optional<std::vector<uint8_t>> LoadProtoBuf(const std::string& pbName);
  // Files in the writable folder must exist; anything else (inside the application package)
  // is worth trying.
  static bool IsLoadFromThisPath(const std::string& fullpath);

  // CustomLoader, also listing every full path it looked at in `tried`.
  static std::optional<std::vector<uint8_t>> FindScript(std::string& filepath,
                                                        std::vector<std::string>* tried);

  // Asset loaders (asset-bundle mode; in loose-file mode they give null). Every asset ships as
  // its own bundle; a load opens the asset's bundle and its dependencies from the first search
  // folder that has them and keeps each opened bundle in the auto-release pool for ten seconds
  // after its last use.

  // The holder of an opened bundle (a file name such as ovassets_ui_login.tpl.ov). With
  // withDepends, every dependency the manifest lists is opened first or, if already in the pool,
  // given its full lifetime again. A bundle in the pool is never opened twice. Null, with the
  // error "LoadAssetBundle has not find <name>", when no search folder has it.
  static std::shared_ptr<TimeObject> LoadAssetBundle(const std::string& bundleName,
                                                     bool withDepends);
  // The asset at a project path loaded as `type` ("GameObject" for templates), wrapped in a
  // holder registered with the pool; null when its bundle or the asset is missing.
  static std::shared_ptr<RefObject> LoadPrefab(const std::string& path, const std::string& type);
  // The data asset at a project path, or null.
  static engine::DataAsset* LoadAsset(const std::string& assetPath);
  // The sprite of a sprite path ("UI/icons/gold.png", shipped as the OVSpriteObj at
  // Assets/OVBuilder/UI/icons/gold.asset). Null for an empty path or a missing asset (logged as
  // "null, not found <asset path>"); a data asset of another type throws std::runtime_error
  // (an invalid cast) to the caller.
  static engine::Sprite* LoadSprite(const std::string& path);
  // Audio clips do not load through the resource manager: always null.
  static engine::AudioClip* LoadAudio(const std::string& name);
  // Asynchronous template loads are not provided: does nothing, the callback is never called.
  static void LoadPrefabAsync(const std::string& path, const std::string& type,
                              Callback<std::shared_ptr<RefObject>> callback);

  // Makes references between bundles resolve: a project path names its bundle by the bundle
  // naming rule. Done when the manager is created.
  static void UseBundleNames();

  void checkVersion() {}
  void Dispose() override {}

 protected:
  // Tells the engine how a project path names its bundle, so that references between bundles
  // resolve through the open ones.
  void Init() override;
};

}  // namespace Orvo
