#pragma once

namespace Orvo {

// Registers the list components (UIScrollView, OVScrollRect, CircleScroll) with the engine's
// type registry, so that templates and scripts can name them.
void RegisterScrollTypes();

}  // namespace Orvo
