#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"
#include "engine/object/Ref.h"

namespace engine {

class Bundle;

// The Player's assets: the open bundles by name, the lookup of an asset by project path (through
// the open bundles, or from loose files in the data folder when enabled), and the unload of
// unused assets. Main thread only.
class AssetSystem final : public FieldResolver {
 public:
  // How deep references may lead while one asset is loaded (template → data asset → sprite ...);
  // deeper chains are refused as hostile.
  static constexpr int kMaxLoadDepth = 32;

  // Gives the bundle file name of a project path (the naming rule of the bundle build). Unset,
  // assets by path are looked for by the project path each bundle entry records.
  void SetBundleNamer(std::function<std::string(std::string_view)> namer) {
    namer_ = std::move(namer);
  }
  // Loose-file lookups: "Assets/<rest>" is read from `dataFolder`/<rest>. Empty turns them off.
  void SetLooseFolder(std::string dataFolder) { looseFolder_ = std::move(dataFolder); }
  const std::string& LooseFolder() const { return looseFolder_; }

  // The asset at a project path as `type`, or null (missing, damaged, or a reference cycle: a
  // console error says which). Loading the same path again returns the same asset while it lives.
  Asset* Load(std::string_view projectPath, std::string_view type = "");

  // Loose-file mode: decodes `projectPath` again for every asset loaded from it and has each
  // take the new content in place (AssetRef holders keep their asset). Returns how many assets
  // changed; a file that no longer decodes changes nothing and logs a console error.
  int ReloadLoose(std::string_view projectPath);

  // FieldResolver: assets only; asset loads have no object tree.
  GameObject* ObjectAt(std::string_view) const override { return nullptr; }
  Asset* AssetAt(std::string_view projectPath, std::string_view type) const override;

  // Frees every asset that no AssetRef holds (repeated until nothing more is freed, since
  // freeing one releases what it held). Returns how many were freed.
  int UnloadUnused();
  // Every live asset (tools, tests).
  std::vector<Asset*> LoadedAssets() const;

  // Engine internals (Bundle).
  bool AddBundle(Bundle& bundle);
  void RemoveBundle(const Bundle& bundle);
  Bundle* FindBundle(std::string_view name) const;
  std::vector<Bundle*> OpenBundles() const;

 private:
  Asset* LoadLoose(std::string_view projectPath, std::string_view type);
  std::function<std::string(std::string_view)> namer_;
  std::string looseFolder_;
  std::map<std::string, Ref<Bundle>, std::less<>> bundles_;
  std::map<std::string, Ref<Asset>, std::less<>> loose_;
  mutable std::vector<std::string> loading_;
};

}  // namespace engine
