/*
 * Tests screen points against clipping rectangles and gives an area's rectangle on the screen. The
 * static walk asks the live areas above a transform in turn through IsPointInside, and nothing is
 * cached between calls.
 */
#include "engine/ui/ClipArea.h"

#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

bool ClipArea::IsPointInside(Vector2 screenPoint, const Camera* camera) const {
  const RectTransform* rect = GetGameObject()->GetRectTransform();
  // Without a rect transform no point is inside, so such an area, while live, stops the pointer
  // for everything below it.
  return rect != nullptr &&
         RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint, camera);
}

Rect ClipArea::ScreenClipRect(const Camera* camera) const {
  const RectTransform* rect = GetGameObject()->GetRectTransform();
  if (rect == nullptr) return {};
  return RectTransformUtility::ScreenRect(*rect, camera);
}

bool ClipArea::PointPassesClipsAbove(const Transform& transform, Vector2 screenPoint,
                                     const Camera* camera) {
  for (const Transform* t = transform.Parent(); t != nullptr; t = t->Parent()) {
    for (Component* c : t->GetGameObject()->Components()) {
      const auto* clip = dynamic_cast<const ClipArea*>(c);
      // Disabled areas are skipped; one live area that misses the point settles the answer.
      if (clip != nullptr && clip->IsActiveAndEnabled() &&
          !clip->IsPointInside(screenPoint, camera)) {
        return false;
      }
    }
  }
  return true;
}

void ClipArea::OnEnable() {
  ChangeStamp::Bump();
}
void ClipArea::OnDisable() {
  ChangeStamp::Bump();
}

}  // namespace engine
