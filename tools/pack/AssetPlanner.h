#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "pack/Packer.h"

namespace orvo::pack {

// Plans the bundles of a game's assets: every file under <game>/Assets/ of a kind the runtime
// loads (templates .tpl, scenes .scene, data assets .asset, materials .material, shaders
// .shader, images .png/.jpg/.tga, audio .wav/.ogg, and other files as text assets), outside
// Lua/, Protobuf/ and StreamingAssets/, becomes a bundle of its own named by the bundle naming
// rule. Each image under Assets/OVAssets/ also gets its sprite wrapper, an OVSpriteObj data
// asset at Assets/OVBuilder/<path without its 3-letter extension>asset, unless one is authored
// there. Every source is read and checked; references decide the dependencies; a reference to
// a missing asset, or a cycle of references, is a PackError naming the file, field and path.
class AssetPlanner {
 public:
  explicit AssetPlanner(std::filesystem::path game);
  std::vector<PlannedBundle> Plan() const;

 private:
  std::filesystem::path game_;
};

// The manifest bundle "android" of a set of bundles: each bundle's direct dependencies.
PlannedBundle ManifestBundle(const std::vector<PlannedBundle>& bundles);

}  // namespace orvo::pack
