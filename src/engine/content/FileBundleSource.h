#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleFormat.h"
#include "engine/content/BundleSource.h"

namespace engine {

// The stored type names of the bundle file's asset kinds ("TextAsset", "Texture2D", ...); an
// unknown kind is "" (kept, never decoded).
std::string StoredTypeName(uint32_t type);
// The kind of a stored type name; false when the name has none.
bool StoredTypeOf(std::string_view name, AssetType& type);

// A checked bundle file as the contents of an opened bundle.
class FileBundleSource final : public BundleSource {
 public:
  explicit FileBundleSource(BundleFile file);
  const std::vector<BundleEntry>& Entries() const override { return entries_; }
  std::vector<uint8_t> Read(size_t index) const override;

 private:
  BundleFile file_;
  std::vector<BundleEntry> entries_;
};

}  // namespace engine
