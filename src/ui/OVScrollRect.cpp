/*
 * Wraps the base class's drag with a gate before it and a clamp after it. The gate reads the
 * position left by earlier movement, and the clamp pulls back any overshoot the base drag
 * produced.
 */
#include "ui/OVScrollRect.h"

#include <algorithm>

#include "engine/events/PointerEventData.h"
#include "engine/object/Fields.h"
#include "engine/object/RectTransform.h"

namespace Orvo {

void OVScrollRect::DescribeFields(engine::Fields<OVScrollRect>& fields) {
  fields.Include<engine::ScrollRect>();
  fields.Add("distance", &OVScrollRect::distance);
}

void OVScrollRect::OnDrag(engine::PointerEventData& data) {
  if (data.button != engine::PointerButton::Left || !IsActiveAndEnabled()) return;
  engine::RectTransform* content = Content();
  if (content == nullptr) return;
  // The gate reads y first and the clamp x first; they agree for a rect that scrolls one way.
  const engine::Vector2 before = content->AnchoredPosition();
  const float along = vertical ? before.y : (horizontal ? before.x : 0.0f);
  if (along >= distance.x || along <= distance.y) return;
  ScrollRect::OnDrag(data);
  engine::Vector2 position = content->AnchoredPosition();
  float& axis = horizontal ? position.x : position.y;
  if (!horizontal && !vertical) return;
  // With distance (100, -50), a drag that lands at 130 is set back to 100, and the next event then
  // stops at the gate above.
  const float clamped = std::max(distance.y, std::min(axis, distance.x));
  if (clamped == axis) return;
  axis = clamped;
  content->SetAnchoredPosition(position);
  // The content has moved since the base drag, so the bounds are computed again for the clamped
  // position.
  UpdateBounds();
}

}  // namespace Orvo
