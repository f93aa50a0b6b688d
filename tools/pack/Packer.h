#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/BundleFormat.h"

namespace orvo::pack {

// A problem that stops a build; the message says what and where.
class PackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One bundle the build produces from one source file (or from generated content).
struct PlannedBundle {
  std::string file;       // bundle file name, e.g. "lua_game_ui_login.txt.ov"
  std::string assetName;  // the asset inside, e.g. "Login"
  std::filesystem::path source;
  engine::AssetType type = engine::AssetType::Text;
  // The asset's bytes when the plan already holds them (checked assets, generated ones);
  // otherwise the source is read when the bundle is built.
  std::optional<std::string> content = {};
  // Bundles this one depends on directly, in the order its references name them.
  std::vector<std::string> dependencies = {};
};

struct PackReport {
  std::vector<std::string> added, updated, unchanged, removed;
};

// Builds a game's bundles into <game>/Assets/StreamingAssets/android/, named by BundleNames:
// each <game>/Assets/Lua/**.lua and each <game>/Assets/Protobuf/*.pb becomes one text-asset
// bundle, every other asset one bundle of its own (AssetPlanner), and the manifest bundle
// "android" lists every bundle's dependencies. Incremental: a bundle is rewritten only when its
// bytes change, and bundles whose source is gone are removed. Every source is read and checked
// before anything is written, so a failed build changes nothing. Each action is printed to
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
