#pragma once
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace engine {

// A view of the scene. Screen points are in pixels of the whole screen with the origin at the
// bottom-left corner and y up; their z is the distance in front of the camera along its forward
// axis (+z of its rotation). Orthographic by default: orthographicSize is half the height of the
// view in world units.
class Camera final : public Behaviour {
 public:
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  float Depth() const { return depth_; }
  void SetDepth(float depth);
  bool Orthographic() const { return orthographic_; }
  void SetOrthographic(bool orthographic) { orthographic_ = orthographic; }
  float OrthographicSize() const { return orthographicSize_; }
  // Non-positive or non-finite sizes are refused (std::invalid_argument).
  void SetOrthographicSize(float size);
  // Vertical field of view in degrees (perspective cameras), 1..179.
  float FieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees);
  float NearClipPlane() const { return near_; }
  float FarClipPlane() const { return far_; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color color) { background_ = color; }

  // The live cameras, by depth, then by the order in which they became live.
  static const std::vector<Camera*>& AllCameras();
  // The first live camera tagged "MainCamera", or null.
  static Camera* Main();

  Vector3 WorldToScreenPoint(Vector3 world) const;
  // The world point at screen point (x, y) and distance z in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const;

  static void DescribeFields(Fields<Camera>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  static void Resort();

  std::string tag_ = "Untagged";
  float depth_ = 0;
  bool orthographic_ = true;
  float orthographicSize_ = 5;
  float fieldOfView_ = 60;
  float near_ = 0.3f;
  float far_ = 1000;
  Color background_{0.19f, 0.3f, 0.47f, 1};
  uint64_t liveOrder_ = 0;
};

}  // namespace engine
