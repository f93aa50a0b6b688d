#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/render/DrawList.h"

namespace engine {

// One drawing step of the overlay, in screen pixels (origin top-left, y down): a filled
// rectangle, or a text laid out in a rectangle. Everything is clipped to `clip`.
struct OverlayCommand {
  enum class Kind : uint8_t { Fill, Text };
  enum class Align : uint8_t { TopLeft, Center };

  Kind kind = Kind::Fill;
  Rect rect;
  Color color;
  PixelRect clip;
  std::string text;
  float size = 0;                // text: pixel size of the font
  Align align = Align::TopLeft;  // text: top-left and wrapped to the width, or centred
};

// Turns overlay commands into triangles and measures text for the overlay's layout. The glyph
// painter (glyph/) draws with the engine's fonts; the null painter (null/) draws nothing, for
// runs that cannot draw. Main thread only.
class OverlayPainter {
 public:
  virtual ~OverlayPainter() = default;
  // The size `text` takes at `size` pixels: wrapped to `wrapWidth` when that is above 0.
  virtual Vector2 MeasureText(std::string_view text, float size, float wrapWidth) = 0;
  // Appends the commands' triangles to `list`, drawn after (above) what it holds.
  virtual void Paint(const std::vector<OverlayCommand>& commands, DrawList& list) = 0;
};

}  // namespace engine
