#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {

// Reads one text asset out of a bundle file; the bundle is closed again before returning
// (the bytes read stay). A bundle without a text asset of that name is an error
// (engine::BundleError). A missing file is nothing; a file that does not open as a bundle is
// nothing with one error line, or nothing silently when `missingIsAbsent` (the device, where
// package files cannot be tested before opening). A package path of the device opens the
// file of the streaming folder (engine::PackageFilePath).
struct BundleText {
  static std::optional<std::vector<uint8_t>> Read(const std::string& bundlePath,
                                                  const std::string& assetName,
                                                  bool missingIsAbsent);
};

}  // namespace Orvo
