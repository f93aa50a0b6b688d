#pragma once
#include "engine/ui/ClipArea.h"

namespace engine {

// Clips the children to the rectangle of this object; draws nothing itself (scroll views'
// viewports).
class RectMask final : public ClipArea {
 public:
  static void RegisterType();
};

}  // namespace engine
