#pragma once
#include "engine/math/Vector3.h"

namespace engine {

// A half-line: an origin and a direction of unit length.
struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};

  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
