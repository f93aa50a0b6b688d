#pragma once
#include <cstdint>
#include <vector>

#include "engine/imgui/OverlayPainter.h"
#include "engine/render/text/GlyphAtlas.h"

namespace engine {

// Paints overlay commands with the engine's fonts (the default font, and the fallback font for
// the characters it lacks), through the shared glyph atlases. Text breaks at "\n", and when
// wrapped at spaces or around CJK characters (a word longer than the line breaks anywhere).
class GlyphPainter final : public OverlayPainter {
 public:
  Vector2 MeasureText(std::string_view text, float size, float wrapWidth) override;
  void Paint(const std::vector<OverlayCommand>& commands, DrawList& list) override;

 private:
  struct Placed {
    Glyph glyph;
    float x, y;  // the glyph's top-left corner from the text's top-left
  };
  // Lays the text out into placed_; returns its size.
  Vector2 LayOut(std::string_view text, float size, float wrapWidth);
  void Quad(DrawList& list, Rect rect, Rect uv, Color color, Texture2D* texture, PixelRect clip);

  std::vector<uint32_t> codepoints_;
  std::vector<Placed> placed_;
};

}  // namespace engine
