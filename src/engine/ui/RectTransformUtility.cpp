/*
 * Converts between screen pixels, world space and a rectangle's local space. Screen-to-rectangle
 * queries build on each other: a pointer ray meets the rectangle's plane, the hit goes into local
 * space, and the containment test compares it with the rectangle. The opposite direction projects
 * corners and boxes them.
 */
#include "engine/ui/RectTransformUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {

Ray PointerRay(const Camera* camera, Vector2 screenPoint) {
  if (camera != nullptr) return camera->ScreenPointToRay(screenPoint);
  // Overlay: far in front of everything, looking into the screen.
  return {{screenPoint.x, screenPoint.y, -100000.0f}, {0, 0, 1}};
}

}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* camera,
                                                              Vector3& worldPoint) {
  // Solves for the ray's distance to the plane through the rectangle's position. For an unrotated
  // overlay rectangle at z 0, the ray starts at z -100000 with facing 1, so the distance is
  // 100000.
  const Ray ray = PointerRay(camera, screenPoint);
  const Vector3 normal = rect.Rotation() * Vector3{0, 0, 1};
  const float facing = Vector3::Dot(ray.direction, normal);
  // A ray nearly parallel to the plane would make the division below blow up.
  if (std::fabs(facing) < 1e-6f) return false;
  const float distance = Vector3::Dot(rect.Position() - ray.origin, normal) / facing;
  if (distance < 0) return false;
  worldPoint = ray.GetPoint(distance);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              Vector2 screenPoint,
                                                              const Camera* camera,
                                                              Vector2& localPoint) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  const Vector3 local = rect.InverseTransformPoint(world);
  localPoint = {local.x, local.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        Vector2 screenPoint, const Camera* camera) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
  // The hit may lie anywhere on the infinite plane, so the extents are tested here; a right edge
  // at 50 accepts x up to 50.001.
  const Rect r = rect.GetRect();
  // A little slack for the rounding of the inverse transform at the edges.
  const float e = 1e-3f;
  return local.x >= r.x - e && local.x <= r.x + r.width + e && local.y >= r.y - e &&
         local.y <= r.y + r.height + e;
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  if (camera == nullptr) return {world.x, world.y};
  const Vector3 p = camera->WorldToScreenPoint(world);
  return {p.x, p.y};
}

Bounds RectTransformUtility::CalculateRelativeRectTransformBounds(const Transform& root,
                                                                  const RectTransform& child) {
  const auto corners = child.GetWorldCorners();
  // Starts as a zero-size box on the first corner, so the root's origin isn't drawn into the
  // result.
  Bounds bounds{root.InverseTransformPoint(corners[0]), {}};
  for (size_t i = 1; i < corners.size(); ++i)
    bounds.Encapsulate(root.InverseTransformPoint(corners[i]));
  return bounds;
}

Rect RectTransformUtility::ScreenRect(const RectTransform& rect, const Camera* camera) {
  const auto corners = rect.GetWorldCorners();
  // Rotation or perspective can put any corner outermost, so all of them go through min and max.
  Vector2 lo = WorldToScreenPoint(camera, corners[0]);
  Vector2 hi = lo;
  for (size_t i = 1; i < corners.size(); ++i) {
    const Vector2 p = WorldToScreenPoint(camera, corners[i]);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace engine
