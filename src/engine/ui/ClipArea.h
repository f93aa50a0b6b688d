#pragma once
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"

namespace engine {

class Camera;
class Transform;

// A component whose rect transform clips everything below it: children draw only inside its
// rectangle (the box around it on the screen when it is rotated) and take the pointer only
// there. Mask (which also has a graphic of its own) and RectMask are the two kinds.
class ClipArea : public Behaviour {
 public:
  // Whether the screen point lies inside this area's rectangle as the camera sees it.
  bool IsPointInside(Vector2 screenPoint, const Camera* camera) const;
  // The clipping rectangle on the screen (pixels, origin bottom-left).
  Rect ScreenClipRect(const Camera* camera) const;

  // Whether the screen point is inside every live clip area strictly above the transform (the
  // transform's own area clips its children, not itself).
  static bool PointPassesClipsAbove(const Transform& transform, Vector2 screenPoint,
                                    const Camera* camera);

 protected:
  ClipArea() = default;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
