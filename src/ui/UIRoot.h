#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/ui/Canvas.h"

namespace Orvo {

// The component on the scene object "UIRoot" that every window hangs under. Every reference is
// authored in the scene; none is made by code. When the component is created it orders the
// three window containers: whatever is authored first under the root, then Normal, Top and
// Toast last (drawn on top). Main thread only.
class UIRoot : public engine::Behaviour {
 public:
  // The main UI canvas, for scripts.
  engine::Ref<engine::Canvas> canvas;
  // An optional second canvas that UIManager::SetFitCanvas switches.
  engine::Ref<engine::Canvas> fitCanvas;
  // Containers of windows by layer type.
  engine::Ref<engine::RectTransform> normalSet;
  engine::Ref<engine::RectTransform> topSet;
  engine::Ref<engine::RectTransform> toastSet;
  // Holds cached (closed, inactive) windows.
  engine::Ref<engine::Transform> cacheSet;

  static void DescribeFields(engine::Fields<UIRoot>& fields);

 protected:
  void Awake() override;
};

}  // namespace Orvo
