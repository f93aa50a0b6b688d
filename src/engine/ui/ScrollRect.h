#pragma once
#include <functional>
#include <vector>

#include "engine/events/EventHandlers.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/ui/ListenerList.h"

namespace engine {

template <class T>
class Fields;
class RectTransform;

// Scrolls a content rectangle inside a viewport (its own rectangle unless one is set) by
// dragging and by the wheel, horizontally and/or vertically. Elastic movement lets the content
// be pulled past its edges and springs it back over `elasticity` seconds; clamped keeps it
// inside; unrestricted lets it go anywhere. After a drag the content coasts with its velocity,
// decelerating to decelerationRate of its speed per second. The normalised position per axis is
// 0 at the left / bottom end and 1 at the right / top end; the value-changed listeners get it
// whenever the content or the bounds moved. Movement runs on real time in LateUpdate. The drag
// and scroll steps are virtual, for variants that accept drags only in some places.
class ScrollRect : public Behaviour,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
 public:
  // The numbers are stable (scripts see them).
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  RectTransform* Content() const;
  void SetContent(RectTransform* content);
  // The viewport, or this object's own rectangle when none is set.
  RectTransform* Viewport() const;
  void SetViewport(RectTransform* viewport);
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;

  Vector2 Velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  bool Dragging() const { return dragging_; }
  Vector2 NormalizedPosition();
  void SetNormalizedPosition(Vector2 value);
  float HorizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
  float VerticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
  // Stops coasting and springing back.
  void StopMovement() { velocity_ = {}; }

  using ValueChanged = std::function<void(Vector2)>;
  int AddValueChangedListener(ValueChanged listener) {
    return onValueChanged_.Add(std::move(listener));
  }
  bool RemoveValueChangedListener(int id) { return onValueChanged_.Remove(id); }
  void RemoveAllValueChangedListeners() { onValueChanged_.Clear(); }

  void OnInitializePotentialDrag(PointerEventData& data) override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;
  void OnScroll(PointerEventData& data) override;

  static void DescribeFields(Fields<ScrollRect>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  // Measures the viewport and the content (in the viewport's space) again.
  void UpdateBounds();
  virtual void SetContentAnchoredPosition(Vector2 position);
  const Bounds& ViewBounds() const { return viewBounds_; }
  const Bounds& ContentBounds() const { return contentBounds_; }

 private:
  void SetNormalizedPosition(float value, int axis);
  // How far the content must move so that it is inside the view, after moving it by delta.
  Vector2 CalculateOffset(Vector2 delta) const;
  bool LocalCursor(const PointerEventData& data, Vector2& local) const;
  void NotifyIfChanged();

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocalCursor_;
  Vector2 contentStartPosition_;
  Bounds viewBounds_, contentBounds_;
  Bounds prevViewBounds_, prevContentBounds_;
  Vector2 prevPosition_;
  bool hasPrev_ = false;
  ListenerList<Vector2> onValueChanged_{"scroll rect listener"};
};

}  // namespace engine
