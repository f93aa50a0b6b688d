#pragma once

namespace Orvo {

// Registers the window components (UIRoot, UILayer, UIBlock, EventPanel, OVEffect) with the
// engine's type registry, so that scenes and templates can carry them.
void RegisterUILayerTypes();

}  // namespace Orvo
