#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// The standard easing curves: progress t in [0, 1] to eased progress (0 at 0 and 1 at 1; back
// and elastic overshoot in between). The numbers are stable: scripts see them.
enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
// The ease a tween has until one is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress; t outside [0, 1] is clamped.
float Evaluate(Ease ease, float t);
// Evaluate of n progress values in one curve: the curve is chosen once for the run, so a pass
// over many tweens of one ease pays no dispatch per value.
void EvaluateMany(Ease ease, const float* t, float* out, int n);

// "OutQuad" and the like; empty for a value outside the enumeration.
std::string_view EaseName(Ease ease);

}  // namespace engine
