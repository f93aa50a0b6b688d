/*
 * Scrolls a content rectangle behind a view by changing its anchored position. Pointer handlers
 * move the content or start and stop a drag; LateUpdate then springs, coasts or clamps it, samples
 * the drag speed and reports changes. Both rectangles are compared as boxes in the view's local
 * space, cached in viewBounds_ and contentBounds_. These go stale when something moves, so
 * UpdateBounds must run before they are used.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/events/PointerEventData.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {
namespace {

float Axis(Vector2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float& AxisRef(Vector2& v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Axis(Vector3 v, int axis) {
  return axis == 0 ? v.x : v.y;
}

// How far the content moves for a pull of `overStretching` past the edge of a view of
// `viewSize`: less and less the further it is pulled.
float RubberDelta(float overStretching, float viewSize) {
  // The result keeps the pull's sign and stays below viewSize however long the pull. A pull of 100
  // in a view of 200 gives (1 - 1 / 1.275) * 200, about 43.
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
         (overStretching < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` that takes about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // Keeps the division below finite when elasticity is zero. dt must be above zero too, which
  // LateUpdate checks before calling.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float result = target + (change + temp) * e;
  // Never past the target.
  if ((target - current > 0) == (result > target)) {
    result = target;
    velocity = (result - target) / dt;
  }
  return result;
}

}  // namespace

RectTransform* ScrollRect::Content() const {
  return content_.Get();
}

void ScrollRect::SetContent(RectTransform* content) {
  content_ = Ref<RectTransform>(content);
  // Drops the baseline of the old content, so that swapping it doesn't count as a scroll in
  // NotifyIfChanged.
  hasPrev_ = false;
}

RectTransform* ScrollRect::Viewport() const {
  // Without a viewport of its own, the scroll rect's object serves as the view.
  if (RectTransform* v = viewport_.Get()) return v;
  return GetGameObject()->GetRectTransform();
}

void ScrollRect::SetViewport(RectTransform* viewport) {
  viewport_ = Ref<RectTransform>(viewport);
  hasPrev_ = false;
}

void ScrollRect::OnEnable() {
  hasPrev_ = false;
}

void ScrollRect::OnDisable() {
  // A drag cut off by disabling doesn't resume: OnDrag ignores moves until a new OnBeginDrag, and
  // no old speed is left to coast on.
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::UpdateBounds() {
  RectTransform* view = Viewport();
  RectTransform* content = content_.Get();
  if (view == nullptr) return;
  const Rect r = view->GetRect();
  // Bounds take a centre and half sizes, hence the halving.
  viewBounds_ = {{r.x + r.width / 2, r.y + r.height / 2, 0}, {r.width / 2, r.height / 2, 0}};
  if (content == nullptr) {
    contentBounds_ = {};
    return;
  }
  // Measured in the view's space, so the content's own scale and rotation are already included in
  // the box.
  contentBounds_ = RectTransformUtility::CalculateRelativeRectTransformBounds(*view, *content);
  // Content smaller than the view is treated as the view's size, grown around its pivot, so
  // that it rests where its pivot says.
  const Vector2 pivot = content->Pivot();
  for (int axis = 0; axis < 2; ++axis) {
    const float viewSize = Axis(viewBounds_.Size(), axis);
    const float size = Axis(contentBounds_.Size(), axis);
    if (size >= viewSize) continue;
    const float grow = viewSize - size;
    const float shift = (Axis(pivot, axis) - 0.5f) * grow;
    if (axis == 0) {
      contentBounds_.center.x += shift;
      contentBounds_.extents.x = viewSize / 2;
    } else {
      contentBounds_.center.y += shift;
      contentBounds_.extents.y = viewSize / 2;
    }
  }
}

// Returns the correction that brings the content back to the view's edge after a move by delta, or
// zero where it still covers the view. With a view of 0..100 and content at -20..180, a delta of
// 50 puts the left edge at 30, so the offset is -30. The cached bounds must match the content's
// current position.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  const Vector3 lo = contentBounds_.Min();
  const Vector3 hi = contentBounds_.Max();
  const Vector3 viewLo = viewBounds_.Min();
  const Vector3 viewHi = viewBounds_.Max();
  if (horizontal) {
    const float min = lo.x + delta.x, max = hi.x + delta.x;
    if (min > viewLo.x) {
      offset.x = viewLo.x - min;
    } else if (max < viewHi.x) {
      offset.x = viewHi.x - max;
    }
  }
  if (vertical) {
    const float min = lo.y + delta.y, max = hi.y + delta.y;
    // The top edge is tested first, as the left one is above, so it wins when both edges fall
    // short.
    if (max < viewHi.y) {
      offset.y = viewHi.y - max;
    } else if (min > viewLo.y) {
      offset.y = viewLo.y - min;
    }
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
  RectTransform* content = content_.Get();
  if (content == nullptr) return;
  const Vector2 now = content->AnchoredPosition();
  // A locked axis keeps its present value, whatever the caller worked out for it.
  if (!horizontal) position.x = now.x;
  if (!vertical) position.y = now.y;
  if (position != now) {
    content->SetAnchoredPosition(position);
    UpdateBounds();
  }
}

bool ScrollRect::LocalCursor(const PointerEventData& data, Vector2& local) const {
  const RectTransform* view = Viewport();
  if (view == nullptr) return false;
  const Canvas* canvas = Canvas::Of(*view);
  // A null camera makes the conversion treat the canvas as an overlay.
  const Camera* camera = canvas != nullptr ? canvas->RootCanvas()->EventCamera() : nullptr;
  return RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, data.position, camera,
                                                                  local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  // Pressing stops content that is still coasting, even if no drag follows.
  velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsActiveAndEnabled() || content_.IsNull()) return;
  UpdateBounds();
  if (!LocalCursor(data, pointerStartLocalCursor_)) return;
  // The start cursor and start position belong together: OnDrag adds the cursor's whole travel to
  // this position, so rounding doesn't build up from move to move.
  contentStartPosition_ = content_->AnchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
  if (!dragging_ || data.button != PointerButton::Left || !IsActiveAndEnabled()) return;
  RectTransform* content = content_.Get();
  Vector2 cursor;
  if (content == nullptr || !LocalCursor(data, cursor)) return;
  UpdateBounds();
  Vector2 position = contentStartPosition_ + (cursor - pointerStartLocalCursor_);
  // Where the content would be past its edges, the pull is kept or softened.
  const Vector2 offset = CalculateOffset(position - content->AnchoredPosition());
  // Adding the offset puts the content exactly at the edge, which is the final result for Clamped.
  // Elastic then gives part of the pull back: 100 past the edge of a 200 view has offset -100 and
  // ends about 43 past it.
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.Size().x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.Size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  // The velocity is kept, so LateUpdate can carry the content on after release.
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
  if (!IsActiveAndEnabled() || content_.IsNull()) return;
  UpdateBounds();
  Vector2 delta = data.scrollDelta;
  // Wheel steps up move the content down, like a page.
  delta.y *= -1;
  if (vertical && !horizontal) {
    // When only one axis scrolls, the stronger wheel direction drives it, so a sideways wheel
    // still moves a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content_->AnchoredPosition() + delta * scrollSensitivity;
  // Elastic content may go past the edge here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped)
    position = position + CalculateOffset(position - content_->AnchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* content = content_.Get();
  if (content == nullptr) return;
  UpdateBounds();
  // Unscaled time keeps scrolling alive when the game's time scale is zero.
  const float dt = static_cast<float>(Time::UnscaledDeltaTime());
  const Vector2 offset = CalculateOffset({});
  if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
    Vector2 position = content->AnchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = AxisRef(velocity_, axis);
      if (movementType == MovementType::Elastic && Axis(offset, axis) != 0) {
        // Springs back to the edge.
        const float from = Axis(position, axis);
        // The offset is the distance left to the edge, so the target is the edge itself. The
        // spring updates the axis velocity through v.
        AxisRef(position, axis) = SmoothDamp(from, from + Axis(offset, axis), v, elasticity, dt);
        if (std::fabs(v) < 1) v = 0;
      } else if (inertia) {
        // The rate is the share of speed left after one second, whatever the frame rate: a rate of
        // 0.25 over half a second keeps half. Speeds below 1 are cut to zero, as decay alone would
        // never quite end.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        AxisRef(position, axis) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped)
      position = position + CalculateOffset(position - content->AnchoredPosition());
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0) {
    // The velocity follows the drag, smoothed over about a tenth of a second.
    const Vector2 now = (content->AnchoredPosition() - prevPosition_) / dt;
    // At a dt of 0.02 a fifth of the difference is taken; the cap stops a long frame from
    // overshooting the measured speed.
    const float t = std::min(1.0f, dt * 10);
    velocity_ = velocity_ + (now - velocity_) * t;
  }
  // Must come after the velocity step, because it overwrites the prevPosition_ used there.
  NotifyIfChanged();
}

void ScrollRect::NotifyIfChanged() {
  RectTransform* content = content_.Get();
  if (content == nullptr) return;
  const Vector2 position = content->AnchoredPosition();
  const bool changed = !hasPrev_ || !(viewBounds_ == prevViewBounds_) ||
                       !(contentBounds_ == prevContentBounds_) || position != prevPosition_;
  // The new state is stored before listeners run, so if one moves the content, the next LateUpdate
  // sees a change and reports again.
  prevViewBounds_ = viewBounds_;
  prevContentBounds_ = contentBounds_;
  prevPosition_ = position;
  const bool first = !hasPrev_;
  hasPrev_ = true;
  // The first pass after a reset only records a baseline and raises no event.
  if (!changed || first) return;
  onValueChanged_.Invoke(NormalizedPosition());
}

float ScrollRect::HorizontalNormalizedPosition() {
  UpdateBounds();
  const float content = contentBounds_.Size().x, view = viewBounds_.Size().x;
  // Nothing is hidden, so there is no range to divide by; the answer is one end or the other.
  if (content <= view) return viewBounds_.Min().x > contentBounds_.Min().x ? 1 : 0;
  // The share of the hidden length lying before the view's low edge: content of 300 starting at
  // -50 in a view of 100 starting at 0 gives 50 / 200 = 0.25.
  return (viewBounds_.Min().x - contentBounds_.Min().x) / (content - view);
}

float ScrollRect::VerticalNormalizedPosition() {
  UpdateBounds();
  const float content = contentBounds_.Size().y, view = viewBounds_.Size().y;
  if (content <= view) return viewBounds_.Min().y > contentBounds_.Min().y ? 1 : 0;
  return (viewBounds_.Min().y - contentBounds_.Min().y) / (content - view);
}

Vector2 ScrollRect::NormalizedPosition() {
  return {HorizontalNormalizedPosition(), VerticalNormalizedPosition()};
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
  SetNormalizedPosition(value.x, 0);
  SetNormalizedPosition(value.y, 1);
}

// Inverts the getters: a value of 0.25 with 200 hidden puts the content's low edge 50 before the
// view's. It writes the position directly, so it also moves an axis that is locked for dragging.
// Finite values outside 0..1 are not clamped here, and NaN or infinity is ignored.
void ScrollRect::SetNormalizedPosition(float value, int axis) {
  RectTransform* content = content_.Get();
  if (content == nullptr || !std::isfinite(value)) return;
  UpdateBounds();
  const float hidden = Axis(contentBounds_.Size(), axis) - Axis(viewBounds_.Size(), axis);
  const float minPosition = Axis(viewBounds_.Min(), axis) - value * hidden;
  Vector2 anchored = content->AnchoredPosition();
  const float target = Axis(anchored, axis) + minPosition - Axis(contentBounds_.Min(), axis);
  // Tiny differences are skipped, which also leaves the velocity running; a real jump stops it on
  // this axis.
  if (std::fabs(Axis(anchored, axis) - target) > 0.01f) {
    AxisRef(anchored, axis) = target;
    content->SetAnchoredPosition(anchored);
    AxisRef(velocity_, axis) = 0;
    UpdateBounds();
  }
}

// Content goes through its setter, which resets the change baseline. The viewport is bound to the
// raw reference, since Viewport() can't tell an unset one from the fallback.
void ScrollRect::DescribeFields(Fields<ScrollRect>& f) {
  f.Add("content", &ScrollRect::Content, &ScrollRect::SetContent)
      .Add("viewport", &ScrollRect::viewport_)
      .Add("horizontal", &ScrollRect::horizontal)
      .Add("vertical", &ScrollRect::vertical)
      .Add("movementType", &ScrollRect::movementType)
      .Add("elasticity", &ScrollRect::elasticity)
      .Add("inertia", &ScrollRect::inertia)
      .Add("decelerationRate", &ScrollRect::decelerationRate)
      .Add("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

}  // namespace engine
