#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"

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

  void checkVersion() {}
  void Dispose() override {}
};

}  // namespace Orvo
