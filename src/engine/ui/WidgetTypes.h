#pragma once

namespace engine {

// Registers the interactive component types (raycaster, button, scroll rect) with their
// authored fields (scene and template files, `AddComponent` by name).
void RegisterWidgetTypes();

}  // namespace engine
