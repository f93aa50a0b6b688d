/*
 * Turns progress into eased progress, clamping it first so that the formulas see only 0 to 1. Both
 * entry points go through the switch in Curve: Evaluate with the ease chosen at run time,
 * EvaluateMany through a table of loops, each compiled for one ease. Out curves are often an in
 * curve flipped with u = 1 - t, and InOut joins two half-size copies. The table, the names and the
 * power arithmetic depend on the order of the enumeration.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The usual overshoot of the back curves (about 10 %), and the elastic curves' period.
constexpr float kBack = 1.70158f;
// InOut halves the overshoot along with the curve; this larger factor, about 2.59, brings it back
// to about 10 %.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElasticPeriod = 0.3f;

// Four parabolas of the same steepness. The first reaches 1 at t = 1 / d, about 0.364, as n is d
// squared; the others dip to 0.75, 0.9375 and 0.984375 and meet at 1, so the curve has no jumps.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InElastic(float t) {
  // The ends are returned as they are because the formula misses one: at t = 0 it gives about
  // -0.0005.
  if (t <= 0 || t >= 1) return t;
  // A quarter period of shift puts the sine at -1 when t = 1, so the curve arrives at exactly its
  // full height.
  constexpr float s = kElasticPeriod / 4;
  return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - s) * (2 * kPi) / kElasticPeriod);
}

float OutElastic(float t) {
  if (t <= 0 || t >= 1) return t;
  constexpr float s = kElasticPeriod / 4;
  return std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * kPi) / kElasticPeriod) + 1;
}

// In-out curves are the in curve on the first half and its mirror on the second.
template <class In>
float InOut(float t, In in) {
  // With a quadratic in curve, t = 0.75 gives 1 - in(0.5) / 2 = 1 - 0.125 = 0.875.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Power(float t, int n) {
  float r = t;
  for (int i = 1; i < n; ++i)
    r *= t;
  return r;
}

float InExpo(float t) {
  // The power is still about 0.001 at t = 0, so the start is set to 0 explicitly.
  return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
}
float InCirc(float t) {
  return 1 - std::sqrt(1 - t * t);
}
// Negative until t passes s / (s + 1), about 0.63 for kBack: this is the pull back before the
// start value.
float InBack(float t, float s) {
  return t * t * ((s + 1) * t - s);
}

// Inlined into both entry points: with the curve known, as in Run below, the switch folds away.
[[gnu::always_inline]] inline float Curve(Ease ease, float t) {
  if (!(t > 0)) t = 0;  // NaN too
  if (t > 1) t = 1;
  const float u = 1 - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad:
    case Ease::InCubic:
    case Ease::InQuart:
    case Ease::InQuint:
      // The in, out and in-out forms alternate, so one family's powers lie three apart: InQuart is
      // 10 and InQuad 4, giving 2 + 6 / 3 = 4.
      return Power(t, 2 + (static_cast<int>(ease) - static_cast<int>(Ease::InQuad)) / 3);
    case Ease::OutQuad:
    case Ease::OutCubic:
    case Ease::OutQuart:
    case Ease::OutQuint:
      return 1 - Power(u, 2 + (static_cast<int>(ease) - static_cast<int>(Ease::OutQuad)) / 3);
    case Ease::InOutQuad:
    case Ease::InOutCubic:
    case Ease::InOutQuart:
    case Ease::InOutQuint: {
      const int n = 2 + (static_cast<int>(ease) - static_cast<int>(Ease::InOutQuad)) / 3;
      return InOut(t, [n](float x) { return Power(x, n); });
    }
    case Ease::InExpo:
      return InExpo(t);
    case Ease::OutExpo:
      return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
      if (t <= 0 || t >= 1) return t;
      return InOut(t, InExpo);
    case Ease::InCirc:
      return InCirc(t);
    case Ease::OutCirc:
      return std::sqrt(1 - u * u);
    case Ease::InOutCirc:
      return InOut(t, InCirc);
    case Ease::InBack:
      return InBack(t, kBack);
    case Ease::OutBack:
      return 1 - InBack(u, kBack);
    case Ease::InOutBack:
      return InOut(t, [](float x) { return InBack(x, kBackInOut); });
    case Ease::InElastic:
      return InElastic(t);
    case Ease::OutElastic:
      return OutElastic(t);
    case Ease::InOutElastic:
      return InOut(t, InElastic);
    case Ease::InBounce:
      return 1 - OutBounce(u);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(t, [](float x) { return 1 - OutBounce(1 - x); });
  }
  // Reached only by a value outside the enumeration, which eases linearly.
  return t;
}

template <Ease E>
void Run(const float* t, float* out, int n) {
  for (int i = 0; i < n; ++i)
    out[i] = Curve(E, t[i]);
}

using RunFn = void (*)(const float*, float*, int);

template <size_t... I>
constexpr std::array<RunFn, sizeof...(I)> MakeRuns(std::index_sequence<I...>) {
  return {&Run<static_cast<Ease>(I)>...};
}

// Entry i is the loop for the ease numbered i, which holds while the enumeration runs from 0
// without gaps and InOutBounce stays last.
constexpr std::array<RunFn, kEaseCount> kRuns = MakeRuns(std::make_index_sequence<kEaseCount>());

}  // namespace

float Evaluate(Ease ease, float t) {
  return Curve(ease, t);
}

void EvaluateMany(Ease ease, const float* t, float* out, int n) {
  const auto i = static_cast<size_t>(ease);
  // An ease outside the enumeration has no entry and takes the plain loop below, which yields the
  // clamped progress.
  if (i < kRuns.size()) {
    kRuns[i](t, out, n);
    return;
  }
  for (int k = 0; k < n; ++k)
    out[k] = Curve(ease, t[k]);
}

std::string_view EaseName(Ease ease) {
  // In enumeration order. A missing name at the end would still compile and leave an empty entry,
  // so a new ease needs its name at the matching position.
  static constexpr std::array<std::string_view, kEaseCount> kNames = {
      "Linear",     "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
      "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
      "InOutQuart", "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
      "InOutExpo",  "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
      "InOutBack",  "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
      "InOutBounce"};
  const auto i = static_cast<size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view();
}

}  // namespace engine
