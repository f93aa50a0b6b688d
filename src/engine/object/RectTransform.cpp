/*
 * Works out a UI rectangle and its local position from anchors, pivot, size delta and anchored
 * position each time it is asked, caching nothing. Sizes come down the chain of parents: GetRect
 * asks ParentRect, which asks the parent's GetRect in turn. The setters here turn a wanted
 * position or size back into the stored offsets and bump ChangeStamp.
 */
#include "engine/object/RectTransform.h"

#include "engine/object/Fields.h"

namespace engine {

Rect RectTransform::ParentRect() const {
  if (const auto* parent = dynamic_cast<const RectTransform*>(Parent())) return parent->GetRect();
  return {};
}

// With a parent 200 wide, x anchors 0.25 and 0.75 and a size delta of 10, the width is 200 * 0.5 +
// 10 = 110; a pivot of 0.5 puts the left edge at -55.
Rect RectTransform::GetRect() const {
  const Rect parent = ParentRect();
  const Vector2 size{parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
                     parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point the anchored position is measured from, in the parent's local space: the anchors'
// span inside the parent's rectangle, interpolated by the pivot.
Vector2 RectTransform::AnchorReference() const {
  const Rect parent = ParentRect();
  const Vector2 lo{parent.x + parent.width * anchorMin_.x, parent.y + parent.height * anchorMin_.y};
  const Vector2 hi{parent.x + parent.width * anchorMax_.x, parent.y + parent.height * anchorMax_.y};
  return {lo.x + (hi.x - lo.x) * pivot_.x, lo.y + (hi.y - lo.y) * pivot_.y};
}

Vector3 RectTransform::LocalPosition() const {
  const Vector2 p = AnchorReference() + anchoredPosition_;
  return {p.x, p.y, z_};
}

// Inverse of LocalPosition for the anchors, pivot and parent size of this moment; changing any of
// them later can move the local position.
void RectTransform::SetLocalPosition(Vector3 position) {
  anchoredPosition_ = Vector2{position.x, position.y} - AnchorReference();
  z_ = position.z;
  ChangeStamp::Bump();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const Rect parent = ParentRect();
  if (axis == 0) {
    // In a parent 200 wide with anchors 0 and 1, a size of 150 stores -50.
    sizeDelta_.x = size - parent.width * (anchorMax_.x - anchorMin_.x);
  } else {
    sizeDelta_.y = size - parent.height * (anchorMax_.y - anchorMin_.y);
  }
  ChangeStamp::Bump();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  const Rect r = GetRect();
  return {TransformPoint({r.x, r.y, 0}), TransformPoint({r.x, r.y + r.height, 0}),
          TransformPoint({r.x + r.width, r.y + r.height, 0}),
          TransformPoint({r.x + r.width, r.y, 0})};
}

void RectTransform::DescribeFields(Fields<RectTransform>& f) {
  f.Add("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin);
  f.Add("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax);
  f.Add("pivot", &RectTransform::Pivot, &RectTransform::SetPivot);
  f.Add("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta);
  f.Add("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition);
}

const FieldSet& RectTransform::RectFields() {
  static const FieldSet fields = DescribeFieldsOf<RectTransform>();
  return fields;
}

}  // namespace engine
