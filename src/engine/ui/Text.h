#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/object/Fields.h"

#include "engine/content/Asset.h"
#include "engine/content/Font.h"
#include "engine/render/text/GlyphAtlas.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Where text sits in its rectangle: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

// A graphic that draws a string: one or more lines (breaking at "\n", and at spaces or between
// CJK characters when wrapping to the rectangle's width), aligned in its rectangle. Glyphs come
// from the font (the default font when none is set), and those it lacks from the fallback font,
// so Latin and Chinese mix in one string. The layout is kept until the text, font, size,
// spacing, alignment, wrapping or the rectangle's size change. Texts longer than
// kMaxCharacters are refused with one error line and draw nothing.
// Authored fields: "text", "fontSize", "color", "alignment" (0..8), "lineSpacing",
// "horizontalOverflow" (0 wrap, 1 overflow), "verticalOverflow" (0 truncate, 1 overflow),
// "raycastTarget", "material".
class Text final : public Graphic {
 public:
  static constexpr size_t kMaxCharacters = 100000;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  Font* GetFont() const { return font_.Get(); }
  void SetFont(Font* font);
  int FontSize() const { return fontSize_; }
  // Clamped into 1..300.
  void SetFontSize(int size);
  TextAnchor Alignment() const { return alignment_; }
  void SetAlignment(TextAnchor anchor);
  float LineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float spacing);
  HorizontalWrapMode HorizontalOverflow() const { return horizontal_; }
  void SetHorizontalOverflow(HorizontalWrapMode mode);
  VerticalWrapMode VerticalOverflow() const { return vertical_; }
  void SetVerticalOverflow(VerticalWrapMode mode);

  // The width the text takes on one line per "\n" (no wrapping), and the height it takes
  // wrapped to the current width.
  float PreferredWidth();
  float PreferredHeight();
  // Lines of the current layout (after wrapping and truncation).
  int LineCount();

  static void DescribeFields(Fields<Text>& f);

 protected:
  void OnPopulateMesh(Mesh& mesh, Rect rect) override;

 private:
  struct Placed {
    Glyph glyph;
    float x, top;  // from the rectangle's left and top edges
  };
  struct Key {
    std::string text;
    uint64_t font = 0;
    int size = 0;
    float width = 0, height = 0, spacing = 0;
    int alignment = 0, horizontal = 0, vertical = 0;
    int pixels = 0;
    bool operator==(const Key&) const = default;
  };
  void Layout(Rect rect);
  // Screen pixels per unit of the text's canvas, and the glyph size drawn at that scale.
  float PixelScale() const;
  int PixelSize(float scale) const;
  float MeasureLines(float wrapWidth, int* lines, std::vector<Placed>* placed, Rect rect);

  std::string text_;
  AssetRef<Font> font_;
  int fontSize_ = 14;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  float lineSpacing_ = 1;
  HorizontalWrapMode horizontal_ = HorizontalWrapMode::Wrap;
  VerticalWrapMode vertical_ = VerticalWrapMode::Truncate;

  Key key_;
  bool laidOut_ = false;
  std::vector<Placed> placed_;
  int lines_ = 0;
  std::vector<uint32_t> codepoints_;
  bool reportedTooLong_ = false;
};

}  // namespace engine
