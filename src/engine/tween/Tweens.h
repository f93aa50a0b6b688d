/*
 * Packs floats, vectors and colours into a TweenValue and hands them to the current system, so
 * calling code never deals with component slots. Transform shorthands go through To with a
 * property kind; the others wrap a typed setter, and sometimes a getter, in lambdas for ToCustom.
 * Where a start value is given it is passed as `from`; otherwise the getter supplies it once the
 * tween starts. With no current Player these calls throw std::logic_error.
 */
#pragma once
#include <cmath>
#include <functional>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/RectTransform.h"
#include "engine/tween/TweenSystem.h"

// Shorthands that start tweens in the current Player's TweenSystem.
namespace engine::tweens {

// Components left out stay 0; a one-number tween uses only v[0].
inline TweenValue Value(float x, float y = 0, float z = 0, float w = 0) {
  return TweenValue{{x, y, z, w}};
}

// Taking a RectTransform rules out, at compile time, the std::invalid_argument that To throws for
// an anchored kind on a plain Transform.
inline Tween AnchoredX(RectTransform& t, float to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::AnchoredX, Value(to), duration);
}
inline Tween AnchoredY(RectTransform& t, float to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::AnchoredY, Value(to), duration);
}
inline Tween AnchoredXY(RectTransform& t, Vector2 to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::AnchoredXY, Value(to.x, to.y), duration);
}
inline Tween LocalX(Transform& t, float to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::LocalX, Value(to), duration);
}
inline Tween LocalY(Transform& t, float to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::LocalY, Value(to), duration);
}
// One tween carries both axes, so x and y share a single delay, ease and handle.
inline Tween LocalXY(Transform& t, Vector2 to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::LocalXY, Value(to.x, to.y), duration);
}
inline Tween UniformScale(Transform& t, float to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::UniformScale, Value(to), duration);
}
inline Tween Scale(Transform& t, Vector3 to, float duration) {
  return TweenSystem::Current().To(t, TweenProperty::Scale, Value(to.x, to.y, to.z), duration);
}

// Plain values through a setter, from `from` to `to`; ends quietly once `owner` (if any) is
// destroyed. The integer form writes the nearest integer.
inline Tween Float(float from, float to, float duration, std::function<void(float)> set,
                   Object* owner = nullptr) {
  // `start` lives only until this function returns, so the pointer to it is good for the ToCustom
  // call alone.
  const TweenValue start = Value(from);
  return TweenSystem::Current().ToCustom(
      nullptr, [set = std::move(set)](const TweenValue& v) { set(v.v[0]); }, 1, &start, Value(to),
      duration, owner);
}
inline Tween Int(int from, int to, float duration, std::function<void(int)> set,
                 Object* owner = nullptr) {
  // The tween runs on floats, which hold every integer exactly up to 16777216. The setter rounds
  // with std::lround, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  const TweenValue start = Value(static_cast<float>(from));
  return TweenSystem::Current().ToCustom(
      nullptr,
      [set = std::move(set)](const TweenValue& v) { set(static_cast<int>(std::lround(v.v[0]))); },
      1, &start, Value(static_cast<float>(to)), duration, owner);
}
inline Tween Vector(Vector2 from, Vector2 to, float duration, std::function<void(Vector2)> set,
                    Object* owner = nullptr) {
  const TweenValue start = Value(from.x, from.y);
  return TweenSystem::Current().ToCustom(
      nullptr,
      [set = std::move(set)](const TweenValue& v) {
        set({v.v[0], v.v[1]});
      },
      2, &start, Value(to.x, to.y), duration, owner);
}
// A value read through a getter when the tween starts.
inline Tween FloatTo(std::function<float()> get, std::function<void(float)> set, float to,
                     float duration, Object* owner = nullptr) {
  // The null `from` is what makes the system call `get`, so a change made to the value during a
  // delay is still picked up as the start.
  return TweenSystem::Current().ToCustom(
      [get = std::move(get)] { return Value(get()); },
      [set = std::move(set)](const TweenValue& v) { set(v.v[0]); }, 1, nullptr, Value(to), duration,
      owner);
}

// The colour, or only the alpha, of anything with color() and SetColor(Color) (graphics).
template <class G>
Tween ColorOf(G& graphic, Color to, float duration) {
  // The lambdas hold `graphic` by reference, so it is also passed as the owner: the tween ends
  // once the graphic is destroyed and the reference is not used after that. G must therefore
  // convert to Object.
  return TweenSystem::Current().ToCustom(
      [&graphic] {
        const Color c = graphic.GetColor();
        return Value(c.r, c.g, c.b, c.a);
      },
      [&graphic](const TweenValue& v) {
        graphic.SetColor({v.v[0], v.v[1], v.v[2], v.v[3]});
      },
      4, nullptr, Value(to.r, to.g, to.b, to.a), duration, &graphic);
}
template <class G>
Tween AlphaOf(G& graphic, float to, float duration) {
  return TweenSystem::Current().ToCustom([&graphic] { return Value(graphic.GetColor().a); },
                                         [&graphic](const TweenValue& v) {
                                           // The colour is read afresh for each write and only its
                                           // alpha replaced, so red, green and blue set by other
                                           // code while the tween runs are kept. The alpha travels
                                           // in v[0], not v[3].
                                           Color c = graphic.GetColor();
                                           c.a = v.v[0];
                                           graphic.SetColor(c);
                                         },
                                         1, nullptr, Value(to), duration, &graphic);
}

}  // namespace engine::tweens
