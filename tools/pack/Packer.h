#pragma once
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::pack {

// A problem that stops a build; the message says what and where.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One bundle the build produces from one source file.
struct PlannedBundle {
  std::string file;       // bundle file name, e.g. "lua_game_ui_login.txt.ov"
  std::string assetName;  // the text asset inside, e.g. "Login"
  std::filesystem::path source;
};

struct PackReport {
  std::vector<std::string> added, updated, unchanged, removed;
};

// Builds the bundles of scripts and descriptors: each <game>/Assets/Lua/**.lua and each
// <game>/Assets/Protobuf/*.pb becomes one bundle in <game>/Assets/StreamingAssets/android/,
// named by BundleNames. Incremental: a bundle is rewritten only when its bytes change, and
// script and descriptor bundles whose source is gone are removed. Every source is read before
// anything is written, so a failed build changes nothing. Each action is printed to
// `progress`. Throws PackError.
class Packer {
 public:
  explicit Packer(std::filesystem::path game);

  const std::filesystem::path& OutputFolder() const { return output_; }
  // The bundles the sources call for, sorted by file name. Throws PackError when two sources
  // would share a bundle.
  std::vector<PlannedBundle> Plan() const;
  PackReport Run(std::ostream& progress) const;

 private:
  std::filesystem::path game_;
  std::filesystem::path output_;
};

}  // namespace orvo::pack
