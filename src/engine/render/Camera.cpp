/*
 * Maintains the list of enabled cameras, sorted by depth and then by the order of enabling, and
 * converts points between the world and the screen. OnEnable and OnDisable add and remove a
 * camera, and a depth change sorts the list again. The conversions share one scale, pixels per
 * world unit, worked out from the screen height and the orthographic size or field of view. The
 * list has no lock, so use it from one thread.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Screen.h"

namespace engine {
namespace {

std::vector<Camera*>& LiveCameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

uint64_t NextLiveOrder() {
  static uint64_t order = 0;
  return ++order;
}

Vector2 ScreenSize() {
  return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

// Pixels per world unit at distance 1 (perspective) or anywhere (orthographic).
float PixelsPerUnit(const Camera& camera, float screenHeight) {
  // The orthographic size is half the visible height: size 5 on 1280 pixels gives 1280 / 10 = 128
  // pixels per unit.
  if (camera.Orthographic()) return screenHeight / (2 * camera.OrthographicSize());
  // Degrees / 2 in radians. At 90 degrees the tangent is 1, so 1280 pixels give 640 per unit at
  // distance 1.
  const float halfAngle = camera.FieldOfView() * std::numbers::pi_v<float> / 360.0f;
  return screenHeight / (2 * std::tan(halfAngle));
}

}  // namespace

void Camera::SetDepth(float depth) {
  depth_ = depth;
  Resort();
}

void Camera::SetOrthographicSize(float size) {
  // NaN would pass the comparison with 0, so it is caught by isfinite; a size of 0 would divide by
  // zero in PixelsPerUnit.
  if (!std::isfinite(size) || size <= 0)
    throw std::invalid_argument("a camera's orthographic size must be a positive number");
  orthographicSize_ = size;
  ChangeStamp::Bump();
}

void Camera::SetFieldOfView(float degrees) {
  if (!std::isfinite(degrees) || degrees < 1 || degrees > 179)
    throw std::invalid_argument("a camera's field of view must lie in 1..179 degrees");
  fieldOfView_ = degrees;
  ChangeStamp::Bump();
}

// This is the live list, not a copy: enabling, disabling or changing the depth of a camera while
// looping over it alters it underfoot.
const std::vector<Camera*>& Camera::AllCameras() {
  return LiveCameras();
}

// With several matches the lowest depth wins, then the one enabled first; null when no enabled
// camera has the tag.
Camera* Camera::Main() {
  for (Camera* camera : LiveCameras()) {
    if (camera->tag_ == "MainCamera") return camera;
  }
  return nullptr;
}

void Camera::OnEnable() {
  // A fresh number on each enable puts a re-enabled camera behind the others of its depth.
  liveOrder_ = NextLiveOrder();
  LiveCameras().push_back(this);
  Resort();
  ChangeStamp::Bump();
}

void Camera::OnDisable() {
  std::erase(LiveCameras(), this);
  ChangeStamp::Bump();
}

void Camera::Resort() {
  std::stable_sort(LiveCameras().begin(), LiveCameras().end(),
                   [](const Camera* a, const Camera* b) {
                     if (a->depth_ != b->depth_) return a->depth_ < b->depth_;
                     return a->liveOrder_ < b->liveOrder_;
                   });
}

// The result's z is the depth along the camera's forward axis, negative behind it. On a 720 x 1280
// screen at 90 degrees, local (1, 2, 4) gives x = 360 + 1/4 * 640 = 520 and y = 640 + 2/4 * 640 =
// 960.
Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Transform* t = GetTransform();
  const Vector3 local = t->Rotation().Inverse() * (world - t->Position());
  const Vector2 size = ScreenSize();
  const float ppu = PixelsPerUnit(*this, size.y);
  if (orthographic_) return {size.x / 2 + local.x * ppu, size.y / 2 + local.y * ppu, local.z};
  // Avoids dividing by zero for points in the camera's own plane.
  if (local.z == 0) return {size.x / 2, size.y / 2, 0};
  return {size.x / 2 + local.x / local.z * ppu, size.y / 2 + local.y / local.z * ppu, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Ray ray = ScreenPointToRay({screen.x, screen.y});
  if (orthographic_) return ray.GetPoint(screen.z);
  // The ray's direction is not along the forward axis: scale to reach depth z.
  const Vector3 forward = GetTransform()->Rotation() * Vector3{0, 0, 1};
  // The cosine of the angle between ray and forward axis: at 0.8, reaching depth 4 takes 4 / 0.8 =
  // 5 units along the ray.
  const float along = Vector3::Dot(ray.direction, forward);
  return ray.GetPoint(along > 0 ? screen.z / along : 0);
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  const Transform* t = GetTransform();
  const Vector2 size = ScreenSize();
  const float ppu = PixelsPerUnit(*this, size.y);
  const float dx = (screen.x - size.x / 2) / ppu;
  const float dy = (screen.y - size.y / 2) / ppu;
  const Vector3 forward = t->Rotation() * Vector3{0, 0, 1};
  // Orthographic rays are parallel and start at shifted points; perspective rays all start at the
  // camera and fan out.
  if (orthographic_) return {t->Position() + t->Rotation() * Vector3{dx, dy, 0}, forward};
  Vector3 direction = t->Rotation() * Vector3{dx, dy, 1};
  direction = direction / direction.Magnitude();
  return {t->Position(), direction};
}

// Binds the setters, not the members, so values set this way meet the same range checks.
void Camera::DescribeFields(Fields<Camera>& f) {
  f.Add("tag", &Camera::Tag, &Camera::SetTag)
      .Add("depth", &Camera::Depth, &Camera::SetDepth)
      .Add("orthographic", &Camera::Orthographic, &Camera::SetOrthographic)
      .Add("orthographicSize", &Camera::OrthographicSize, &Camera::SetOrthographicSize)
      .Add("fieldOfView", &Camera::FieldOfView, &Camera::SetFieldOfView)
      .Add("backgroundColor", &Camera::BackgroundColor, &Camera::SetBackgroundColor);
}

}  // namespace engine
