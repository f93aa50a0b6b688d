#pragma once
#include "engine/ui/ClipArea.h"

namespace engine {

// Clips the children to the rectangle of this object; draws nothing itself (scroll views'
// viewports). No authored fields.
class RectMask final : public ClipArea {};

}  // namespace engine
