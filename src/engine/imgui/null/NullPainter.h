#pragma once
#include <algorithm>
#include <cmath>

#include "engine/imgui/OverlayPainter.h"

namespace engine {

// For runs that cannot draw (no renderer): paints nothing, and measures text as if every
// character were 0.55 of the size wide and a line 1.2 of it high, so that layouts, and the
// hit tests that follow them, still have sizes.
class NullPainter final : public OverlayPainter {
 public:
  Vector2 MeasureText(std::string_view text, float size, float wrapWidth) override {
    const float advance = size * 0.55f;
    float widest = 0, lineWidth = 0;
    int lines = 1;
    for (const char c : text) {
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // UTF-8 continuation
      if (c == '\n') {
        ++lines;
        lineWidth = 0;
        continue;
      }
      if (wrapWidth > 0 && lineWidth + advance > wrapWidth && lineWidth > 0) {
        ++lines;
        lineWidth = 0;
      }
      lineWidth += advance;
      widest = std::max(widest, lineWidth);
    }
    return {widest, std::ceil(size * 1.2f) * static_cast<float>(lines)};
  }
  void Paint(const std::vector<OverlayCommand>&, DrawList&) override {}
};

}  // namespace engine
