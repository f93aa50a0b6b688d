#pragma once
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// Which bundles each bundle depends on directly, as the bundle build computed it from asset
// references. File form: {"bundles": {"a.ov": ["b.ov", "c.ov"], "b.ov": []}}.
class BundleManifest final : public Asset {
 public:
  // Most bundles one manifest may list; a bigger file is refused as damaged.
  static constexpr size_t kMaxBundles = 1u << 20;

  BundleManifest() = default;
  explicit BundleManifest(std::map<std::string, std::vector<std::string>, std::less<>> direct)
      : direct_(std::move(direct)) {}

  // Throws AssetError naming `origin` for a malformed manifest.
  static BundleManifest* Parse(std::span<const uint8_t> json, std::string_view origin);
  std::string Write() const;

  std::vector<std::string> GetAllAssetBundles() const;
  std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
  // Direct and indirect dependencies: breadth first from the bundle, each dependency's own list
  // in its listed order, every bundle once, the bundle itself never (cycles are cut).
  std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

  std::string TypeName() const override { return "AssetBundleManifest"; }

 private:
  std::map<std::string, std::vector<std::string>, std::less<>> direct_;
};

}  // namespace engine
