#pragma once
#include <optional>
#include <string>

#include "engine/scene/SceneDescription.h"

namespace Orvo {

// Scenes of asset-bundle mode: the scene "Name" is the bundle of Assets/Scenes/Name.scene,
// looked for in the writable folder, then in the package's bundle folder. Reading one opens its
// dependencies (from the manifest bundle) only for as long as the read takes; the description
// holds the assets the scene references. Usable before any manager exists (the first scene
// loads before the boot). Main thread only.
class SceneBundles {
 public:
  static std::string BundleOf(const std::string& sceneName);
  // The scene, or nothing when no folder has its bundle (or it does not read: console error).
  static std::optional<engine::SceneDescription> Find(const std::string& sceneName);
};

}  // namespace Orvo
