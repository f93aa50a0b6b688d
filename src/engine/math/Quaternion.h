/*
 * Represents rotations as quaternions and converts them to and from Euler angles in degrees. A
 * product applies its right operand first. Rotating a vector assumes unit length, which the
 * constructors do not enforce.
 */
#pragma once
#include <cmath>

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion Identity() { return {}; }
  constexpr bool operator==(const Quaternion&) const = default;

  constexpr Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vector3 operator*(Vector3 v) const {
    const Vector3 u{x, y, z};
    // For a unit quaternion this equals q * v * q.Inverse(), with two cross products instead of
    // two quaternion products.
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  constexpr Quaternion Inverse() const {
    // Dividing by the squared length makes this hold for non-unit values too; an all-zero
    // quaternion gives the identity instead of a division by zero.
    const float n = x * x + y * y + z * z + w * w;
    return n > 0 ? Quaternion{-x / n, -y / n, -z / n, w / n} : Quaternion{};
  }

  // Rotation by Euler angles in degrees, applied z, then x, then y.
  static Quaternion Euler(float ex, float ey, float ez) {
    // Degrees to radians, halved, because a quaternion stores the half angle: 90 degrees uses the
    // sine and cosine of 45.
    constexpr float kHalfRad = 3.14159265358979f / 360.0f;
    const float cx = std::cos(ex * kHalfRad), sx = std::sin(ex * kHalfRad);
    const float cy = std::cos(ey * kHalfRad), sy = std::sin(ey * kHalfRad);
    const float cz = std::cos(ez * kHalfRad), sz = std::sin(ez * kHalfRad);
    const Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    return qy * qx * qz;
  }
  static Quaternion Euler(Vector3 angles) { return Euler(angles.x, angles.y, angles.z); }

  // The Euler angles in degrees (each 0 to 360) that Euler turns back into this rotation.
  Vector3 EulerAngles() const {
    constexpr float kDeg = 180.0f / 3.14159265358979f;
    const float sx = 2 * (w * x - y * z);
    // Rounding can push the sine just past 1, where asin would return NaN.
    const float ex = std::abs(sx) >= 1 ? std::copysign(90.0f, sx) : std::asin(sx) * kDeg;
    const float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * kDeg;
    const float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * kDeg;
    // Shifts by whole turns: -90 / 360 floors to -1, giving 270.
    const auto wrap = [](float a) { return a - std::floor(a / 360.0f) * 360.0f; };
    return {wrap(ex), wrap(ey), wrap(ez)};
  }
};

}  // namespace engine
