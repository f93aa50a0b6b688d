#pragma once
#include <string>
#include <vector>

#include "engine/events/EventHandlers.h"
#include "engine/events/PointerEventData.h"
#include "engine/math/Bounds.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"
#include "ui/IEventClear.h"

namespace engine {
class Camera;
class RectTransform;
}  // namespace engine

namespace Orvo {

// The pass-through of a guided step. It sits on a screen-covering blocker, takes the pointer
// events itself and passes down, up and click on to the one widget named `widgetName` below it,
// only while the pointer lies inside `passBounds` (local space of `rect`). A click that reaches
// the widget (or any click on it once SetIgnoreClick was called) completes the step: the bounds,
// the name and the click setting are reset and the script callback gets 0.
//
// Armed:    SetBounds + WidgetName (+ SetIgnoreClick) + RegisterEvent.
// Disarmed: after a completed step, or ResetBounds (zero bounds hold only the local origin, and
//           a completed step leaves no widget name, so nothing passes).
// Main thread only.
class UIBlockEvent : public engine::Behaviour,
                     public engine::PointerClickHandler,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler,
                     public IEventClear {
 public:
  static constexpr engine::Bounds zeroBounds{};

  Callback<int> forLuaEvent;
  // The space the pointer is tested in, normally the guided window's root. When unset, the
  // blocker's own rect transform is used.
  engine::Ref<engine::RectTransform> rect;
  std::string widgetName;
  bool ignoreClick = false;

  void RegisterEvent(Callback<int> callback);
  void RemoveEvent();
  void Clear() override;

  // passBounds = bounds, and the z of its centre becomes the pointer point's z.
  void SetBounds(const engine::Bounds& bounds);
  // passBounds = zero; the z, the widget name and the click setting stay.
  void ResetBounds();
  void SetIgnoreClick();

  const engine::Bounds& PassBounds() const { return passBounds_; }
  // Writing the bounds directly keeps the z of the last SetBounds.
  void SetPassBounds(const engine::Bounds& bounds) { passBounds_ = bounds; }
  float BoundsCenterZ() const { return boundsCenterZ_; }
  void SetWidgetName(std::string name) { widgetName = std::move(name); }

  // Whether the screen point (pixels, origin bottom-left) falls inside passBounds once turned
  // into rect's local plane through the UI camera (edges included).
  bool IsInBounds(engine::Vector2 screenPosition);
  // The first object named widgetName among every raycast hit under the event's position,
  // front to back, skipping the top-most object (the event's current raycast): the widget
  // always lies below the blocker. Null (and one info line) when there is none.
  engine::GameObject* GetTheWidget(const engine::PointerEventData& event);
  // Delivers the event as `kind` to the handlers on the widget's own object, not its parents.
  // True when one took it (false for a null widget).
  bool PassEvent(engine::GameObject* widget, engine::PointerEventData& event,
                 engine::EventKind kind);

  void OnPointerClick(engine::PointerEventData& event) override;
  void OnPointerDown(engine::PointerEventData& event) override;
  void OnPointerUp(engine::PointerEventData& event) override;

  // The first live camera tagged "UICamera", looked up until one is found, then kept. Null
  // converts the pointer as for an overlay canvas.
  engine::Camera* UICamera();

  static void DescribeFields(engine::Fields<UIBlockEvent>& fields);

 protected:
  void OnDestroy() override;

 private:
  engine::Bounds passBounds_{};
  float boundsCenterZ_ = 0;
  engine::Ref<engine::Camera> uiCamera_;
  std::vector<engine::RaycastResult> hits_;  // reused by every widget search
};

}  // namespace Orvo
