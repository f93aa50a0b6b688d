#pragma once
#include "engine/math/Vector3.h"

namespace engine {

// An axis-aligned box given by its centre and its extents (half its size).
struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Vector3 Min() const { return center - extents; }
  constexpr Vector3 Max() const { return center + extents; }
  constexpr Vector3 Size() const { return extents * 2.0f; }
  constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
