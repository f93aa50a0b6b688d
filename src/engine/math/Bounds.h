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
  // Inclusive on every face: a box of zero size contains its centre.
  constexpr bool Contains(Vector3 p) const {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // Grows the box to take in the point.
  constexpr void Encapsulate(Vector3 p) {
    const Vector3 lo = Min();
    const Vector3 hi = Max();
    const Vector3 nlo{p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
    const Vector3 nhi{p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
    center = (nlo + nhi) * 0.5f;
    extents = (nhi - nlo) * 0.5f;
  }
  constexpr bool operator==(const Bounds&) const = default;
};

}  // namespace engine
