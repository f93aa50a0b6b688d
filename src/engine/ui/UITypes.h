#pragma once

namespace engine {

// Registers the UI and camera component types with their authored fields (scene and template
// files, `AddComponent` by name).
void RegisterUITypes();

}  // namespace engine
