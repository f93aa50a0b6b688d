#pragma once
#include "engine/math/Color.h"

namespace engine {

// The colours a selectable tints its graphic with, per state, times the multiplier, faded in
// over fadeDuration seconds of real time.
struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  static ColorBlock Default() { return {}; }
  bool operator==(const ColorBlock&) const = default;
};

}  // namespace engine
