#pragma once
#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class RectTransform;
class Transform;

// Geometry between the screen and rect transforms. Screen points are pixels with the origin at
// the bottom-left corner. A null camera means an overlay canvas: the screen is the world's xy
// plane and the pointer looks along +z.
class RectTransformUtility {
 public:
  // The point of the rectangle's plane under the screen point, in the rectangle's local space
  // (relative to its pivot). False (and localPoint unchanged) when the plane is edge-on to the
  // view or behind the camera.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera, Vector2& localPoint);
  // The same point in world space.
  static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                 const Camera* camera, Vector3& worldPoint);
  // Whether the screen point falls inside the rectangle (edges included).
  static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                           const Camera* camera);
  static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
  // The axis-aligned box of the child's rectangle in the root's local space.
  static Bounds CalculateRelativeRectTransformBounds(const Transform& root,
                                                     const RectTransform& child);
  // The screen rectangle covered by a rect transform (the box around its four corners).
  static Rect ScreenRect(const RectTransform& rect, const Camera* camera);
};

}  // namespace engine
