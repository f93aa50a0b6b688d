#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/BundleSource.h"
#include "engine/object/Object.h"

namespace engine {

// An opened bundle file: named, typed assets that are decoded when first loaded. While it is
// open, loading the same asset again returns the same object. Unloading closes the file and,
// unless asked to, keeps every asset already loaded from it. Open bundles are known to the
// Player's asset system by name, so that references between bundles resolve. Main thread only.
class Bundle final : public Object {
 public:
  Bundle(std::string name, std::unique_ptr<BundleSource> source);

  // Opens a bundle over a source and registers it under `name`. Null (with a console error)
  // when a bundle of that name is already open.
  static Bundle* Open(std::string name, std::unique_ptr<BundleSource> source);
  // Opens a bundle file; its name is the file name. A package path of the device
  // ("<data folder>!assets/...") opens the same file of the streaming folder (PackageFilePath).
  // Null (with a console error naming the file) when the file is missing, damaged or already
  // open.
  static Bundle* LoadFromFile(const std::string& path);
  // The same, except that no file at `path` (or a folder there) is no error: null, and nothing
  // logged. For searches over several folders, where absence is the common case.
  static Bundle* LoadFromFileIfPresent(const std::string& path);
  // The open bundle registered under `name`, or null.
  static Bundle* Find(std::string_view name);

  // The asset of that entry name loaded as `type` ("" accepts the stored type), or null when
  // there is no such entry, the type does not fit or the entry is damaged (console error).
  Asset* LoadAsset(std::string_view name, std::string_view type = "");
  template <class T>
  T* LoadAsset(std::string_view name, std::string_view type) {
    return dynamic_cast<T*>(LoadAsset(name, type));
  }
  // The entry whose recorded project path is `path`, loaded as `type`; null when none.
  Asset* LoadAssetAtPath(std::string_view path, std::string_view type = "");
  bool Contains(std::string_view name) const;
  std::vector<std::string> GetAllAssetNames() const;
  const std::vector<BundleEntry>& Entries() const;

  // Closes the bundle. With unloadAllLoadedObjects the assets loaded from it are destroyed too;
  // without, they stay loaded until nothing holds them. The bundle object itself is destroyed.
  void Unload(bool unloadAllLoadedObjects);

 protected:
  void Teardown() override;

 private:
  Asset* Decode(size_t index, std::string_view type);
  std::unique_ptr<BundleSource> source_;
  std::map<std::string, Ref<Asset>, std::less<>> loaded_;  // "<entry>|<type>" → asset
};

}  // namespace engine
