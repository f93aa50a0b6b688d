#include "resources/BundleText.h"

#include "engine/assets/BundleError.h"
#include "engine/assets/BundleFile.h"

namespace Orvo {

std::optional<std::vector<uint8_t>> BundleText::Read(const std::string& bundlePath,
                                                     const std::string& assetName,
                                                     bool missingIsAbsent) {
  std::optional<engine::BundleFile> bundle;
  try {
    bundle.emplace(engine::BundleFile::Open(bundlePath));
  } catch (const engine::BundleError&) {
    if (missingIsAbsent) return std::nullopt;
    throw;
  }
  const std::string text = bundle->Text(assetName);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace Orvo
