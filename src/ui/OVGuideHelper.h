#pragma once
#include <string>
#include <string_view>

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"

namespace engine {
class Image;
class RectTransform;
class Transform;
}  // namespace engine

namespace Orvo {

class UIBlockEvent;
class UIHighLightArea;
class UILayer;

// The tutorial overlay's one call: dim the screen but for the named widget of a window, put the
// cover and the frame image on it, and let only a tap on that widget through (the pass-through
// waits for an object carrying the path's last name under the pointer). Each authored part may
// be missing; the others still follow. Main thread only.
class OVGuideHelper : public engine::Behaviour {
 public:
  static constexpr engine::Bounds zeroBounds{};

  engine::Ref<UIBlockEvent> blockEvent;
  engine::Ref<UIHighLightArea> highLightArea;
  engine::Ref<engine::RectTransform> frameImageRect;
  engine::Ref<engine::Image> maskCover;
  // Added to the widget's width and height for the cover.
  engine::Vector2 spaceOfCover{0, 0};

  // Finds the widget by its slash-separated path below the window's root. Found: its box in the
  // root's local space goes to the pass-through (allowed area and pointer z), the highlight and
  // the cover (centre, size + spaceOfCover), and the frame image sits at the centre + offset.
  // Not found: the error "Can not find the widget <path>", a reset, and the frame image at the
  // offset itself. Either way the pass-through now waits for the path's last name.
  void SetBounds(const UILayer& uiLayer, const std::string& widgetName, engine::Vector2 offset);
  // The same below any window root (what SetBounds does with the layer's transform).
  void SetBoundsBelow(engine::Transform* root, const std::string& widgetName,
                      engine::Vector2 offset);
  // The pass-through's allowed area and the highlight back to zero (its widget name and click
  // setting stay), the cover to the origin with size spaceOfCover.
  void ResetBounds();

  // The text after the path's last "/", or the whole path without one.
  static std::string_view LastSegment(std::string_view path);

  static void DescribeFields(engine::Fields<OVGuideHelper>& fields);
};

}  // namespace Orvo
