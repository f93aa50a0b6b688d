#pragma once

namespace Orvo {

// Registers the components of sound and video (engine and framework) by name, so that scene
// and template files can hold them.
void RegisterMediaTypes();

}  // namespace Orvo
