#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Orvo {

// The file operations the script and descriptor loaders need: existence of a file, and its
// whole content (nothing, after logging the failure, when it cannot be read).
struct ScriptFiles {
  static bool Exists(const std::string& path);
  static std::optional<std::vector<uint8_t>> Read(const std::string& path);
};

}  // namespace Orvo
