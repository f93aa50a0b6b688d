/*
 * Loads key-frame clips and evaluates their curves at a given time. Load rejects negative times
 * and sorts the keys, and Sample relies on that order: Held answers for times at or beyond the
 * ends, then Bracket finds the neighbouring pair by binary search. Vectors are blended by
 * component, rotations through Slerp. Code that fills the public curves directly must supply
 * sorted keys too, since Sample does not check.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/content/AssetError.h"
#include "engine/content/FieldReader.h"

namespace engine {

namespace {

// The index of the later of the two keys around `time` and the blend towards it, for a time
// strictly between the first and the last key.
template <class T>
std::pair<size_t, float> Bracket(const std::vector<Keyframe<T>>& keys, float time) {
  // For keys at 0, 1 and 3 and time 1.5 this finds the key at 3, so the index is 2 and the blend
  // 0.5 / 2 = 0.25. A time strictly inside the span keeps both index and index - 1 valid.
  const auto later = std::upper_bound(keys.begin(), keys.end(), time,
                                      [](float t, const Keyframe<T>& k) { return t < k.time; });
  const size_t index = static_cast<size_t>(later - keys.begin());
  const float span = keys[index].time - keys[index - 1].time;
  return {index, span > 0 ? (time - keys[index - 1].time) / span : 1};
}

// Whether `time` lies outside the keys' span; `held` is then the key that holds.
template <class T>
bool Held(const std::vector<Keyframe<T>>& keys, float time, T& held) {
  // The keys must not be empty. Both comparisons include equality, which leaves Bracket only times
  // strictly inside the span.
  if (time <= keys.front().time) {
    held = keys.front().value;
    return true;
  }
  if (time >= keys.back().time) {
    held = keys.back().value;
    return true;
  }
  return false;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so flipping one input makes the blend take the shorter way
  // round.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t;
  float wb = t;
  // For nearly equal rotations the sine is close to 0 and the division would lose precision, so
  // the linear weights stay. This also keeps a dot rounded above 1 away from acos. The normalising
  // below restores unit length.
  if (dot < 0.9995f) {
    const float angle = std::acos(dot);
    const float s = std::sin(angle);
    wa = std::sin((1 - t) * angle) / s;
    wb = std::sin(t * angle) / s;
  }
  Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Quaternion{};
}

template <class T, class Value>
std::vector<Keyframe<T>> ReadKeys(const FieldReader& curve, const char* key, Value value) {
  std::vector<Keyframe<T>> keys;
  for (size_t i = 0; i < curve.Count(key); ++i) {
    const FieldReader k = curve.Element(key, i);
    const float time = k.Float("time");
    // Written as a negation so that NaN, which would break the sort, is refused as well.
    if (!(time >= 0)) {
      throw AssetError(curve.Origin() + ": field '" + key + "': key times must not be negative");
    }
    keys.push_back({time, value(k)});
  }
  // Stable, so two keys at one time keep their file order and make a jump: with A at 0, B at 1, C
  // at 1 and D at 2, values approach B before 1 and start from C at 1.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe<T>& a, const Keyframe<T>& b) { return a.time < b.time; });
  return keys;
}

}  // namespace

Vector3 AnimationClip::Sample(const std::vector<Keyframe<Vector3>>& keys, float time) {
  Vector3 held;
  if (keys.empty()) return held;
  if (Held(keys, time, held)) return held;
  const auto [index, t] = Bracket(keys, time);
  const Vector3 a = keys[index - 1].value;
  const Vector3 b = keys[index].value;
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Quaternion AnimationClip::Sample(const std::vector<Keyframe<Quaternion>>& keys, float time) {
  Quaternion held;
  if (keys.empty()) return held;
  if (Held(keys, time, held)) return held;
  const auto [index, t] = Bracket(keys, time);
  return Slerp(keys[index - 1].value, keys[index].value, t);
}

void AnimationClip::AddEvent(AnimationEvent event) {
  const auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                                   [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

void AnimationClip::Load(const FieldReader& fields) {
  length = fields.Float("length");
  // Animation::Advance takes one length off the step per wrap, so a length of 0 would never use
  // the step up.
  if (!(length > 0)) throw AssetError(fields.Origin() + ": field 'length' must be positive");
  loop = fields.Bool("loop");
  curves.clear();
  for (size_t i = 0; i < fields.Count("curves"); ++i) {
    const FieldReader c = fields.Element("curves", i);
    TransformCurve curve;
    curve.path = c.String("path");
    const auto vector = [](const FieldReader& k) { return k.Vector3Value("value"); };
    curve.position = ReadKeys<Vector3>(c, "position", vector);
    curve.scale = ReadKeys<Vector3>(c, "scale", vector);
    curve.rotation = ReadKeys<Quaternion>(c, "rotation", [](const FieldReader& k) {
      const Vector4 v = k.Vector4Value("value", {0, 0, 0, 1});
      return Quaternion{v.x, v.y, v.z, v.w};
    });
    curves.push_back(std::move(curve));
  }
  events_.clear();
  for (size_t i = 0; i < fields.Count("events"); ++i) {
    const FieldReader e = fields.Element("events", i);
    const float time = e.Float("time");
    if (!(time >= 0)) throw AssetError(fields.Origin() + ": event times must not be negative");
    AddEvent({time, e.String("function"), e.String("string")});
  }
}

}  // namespace engine
