#pragma once
#include <array>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Transform.h"

namespace engine {

class FieldSet;
template <class T>
class Fields;

// A transform for UI: a rectangle placed relative to its parent's rectangle by anchors (fractions
// of the parent's size), a pivot (fraction of its own size), an anchored position (offset of the
// pivot from the anchor reference point) and a size delta (size beyond the anchors' span).
// A parent without a RectTransform counts as a zero-sized rectangle at its origin.
class RectTransform final : public Transform {
 public:
  Vector2 AnchorMin() const { return anchorMin_; }
  void SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    ChangeStamp::Bump();
  }
  Vector2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    ChangeStamp::Bump();
  }
  Vector2 Pivot() const { return pivot_; }
  void SetPivot(Vector2 v) {
    pivot_ = v;
    ChangeStamp::Bump();
  }
  Vector2 AnchoredPosition() const { return anchoredPosition_; }
  // Where the anchored position is stored, for passes that prefetch it.
  const void* AnchoredPositionAddress() const { return &anchoredPosition_; }
  void SetAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    ChangeStamp::Bump();
  }
  Vector2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 v) {
    sizeDelta_ = v;
    ChangeStamp::Bump();
  }

  // The rectangle in local space (relative to the pivot).
  Rect GetRect() const;
  // Sets the size along one axis (0 horizontal, 1 vertical) keeping the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetWorldCorners() const;

  Vector3 LocalPosition() const override;
  void SetLocalPosition(Vector3 position) override;

  // The rect values as authored fields ("anchorMin", "anchorMax", "pivot", "anchoredPosition",
  // "sizeDelta"): read from a file's "transform": {"rect": {...}} and carried into live copies.
  static void DescribeFields(Fields<RectTransform>& fields);
  static const FieldSet& RectFields();

 private:
  Rect ParentRect() const;
  Vector2 AnchorReference() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  float z_ = 0;
};

}  // namespace engine
