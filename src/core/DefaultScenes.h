#pragma once
#include <optional>
#include <string>

#include "engine/scene/SceneDescription.h"

namespace Orvo {

// The scenes a game folder gets when it has no scene file of that name: "LaunchScene" with the
// boot component Main, and "Director" with the component Director; both with the standard
// "UIRoot" (ui/StandardUIRoot.h), so that a game of Lua files alone can open windows.
struct DefaultScenes {
  static std::optional<engine::SceneDescription> Find(const std::string& name);
};

// Registers every framework component type by name, so that scene and template files can use
// them. Safe to call more than once.
void RegisterFrameworkTypes();

}  // namespace Orvo
