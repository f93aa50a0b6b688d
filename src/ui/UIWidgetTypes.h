#pragma once

namespace Orvo {

// Registers the pointer listeners and the small widgets with the engine's type registry, so
// that templates and scenes can name them.
void RegisterUIWidgetTypes();

}  // namespace Orvo
