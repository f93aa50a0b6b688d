#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {

// Reads one text asset out of a bundle file and closes the bundle again (assets already read
// stay): nothing when the file cannot be opened as a bundle; an error (std::runtime_error) when
// it opens but holds no text asset of that name.
struct BundleText {
  static std::optional<std::vector<uint8_t>> Read(const std::string& bundlePath,
                                                  const std::string& assetName);
};

}  // namespace Orvo
