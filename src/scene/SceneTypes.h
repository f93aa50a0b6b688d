#pragma once

namespace Orvo {

// Registers the scene helper components, and the engine's renderers and animation component
// they work with, for scene and template files.
void RegisterSceneTypes();

}  // namespace Orvo
