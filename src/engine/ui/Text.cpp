/*
 * Lays a string out in lines and draws it as one textured rectangle per glyph. Layout compares a
 * key of the text and its settings with the previous one and, when they differ, decodes the string
 * and has MeasureLines break it and place the glyphs, which OnPopulateMesh then turns into mesh
 * rectangles. The preferred sizes run the same MeasureLines without recording glyphs. They share
 * codepoints_ with Layout and clear laidOut_, so the next Layout runs in full.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/console/Console.h"
#include "engine/content/FieldReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/render/text/FontCache.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// UTF-8 to code points; a malformed sequence reads as U+FFFD.
void Decode(const std::string& s, std::vector<uint32_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    // The high bits of the first byte tell how many bytes follow, -1 meaning it cannot start a
    // sequence. For E4 B8 AD, E4 >> 4 is 14, so two follow; the payload grows from 4 to 0x138 to
    // 0x4E2D.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    uint32_t cp = extra == 0 ? b : extra == 1 ? b & 0x1Fu : extra == 2 ? b & 0x0Fu : b & 0x07u;
    // A sequence cut off by the end of the string fails here, before the loop could read past it.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < s.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; ok && k <= extra; ++k) {
      const auto c = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      if ((c >> 6) != 2) ok = false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Only one byte is skipped, so a valid character after a broken start survives: E4 41 reads as
    // U+FFFD and then "A".
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
}

// Scripts without spaces between words: a line may break before or after any of them.
bool BreaksAnywhere(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

}  // namespace

void Text::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  // A new text may report its own length error once.
  reportedTooLong_ = false;
  SetVerticesDirty();
}
void Text::SetFont(Font* font) {
  font_ = AssetRef<Font>(font);
  SetVerticesDirty();
}
void Text::SetFontSize(int size) {
  fontSize_ = std::clamp(size, FontCache::kMinSize, FontCache::kMaxSize);
  SetVerticesDirty();
}
void Text::SetAlignment(TextAnchor anchor) {
  alignment_ = anchor;
  SetVerticesDirty();
}
void Text::SetLineSpacing(float spacing) {
  // NaN would pass through the clamp and, being unequal to itself, would make every layout key
  // differ from the last.
  lineSpacing_ = std::isfinite(spacing) ? std::clamp(spacing, 0.0f, 100.0f) : 1.0f;
  SetVerticesDirty();
}
void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
  horizontal_ = mode;
  SetVerticesDirty();
}
void Text::SetVerticalOverflow(VerticalWrapMode mode) {
  vertical_ = mode;
  SetVerticesDirty();
}

// Lays the code points out in lines no wider than wrapWidth; returns the widest line. With
// `placed`, records each drawn glyph relative to the rectangle's top-left corner.
float Text::MeasureLines(float wrapWidth, int* lineCount, std::vector<Placed>* placed, Rect rect) {
  // Glyphs are rendered at the size they take on the screen and drawn back at 1/scale units,
  // so that a scaled canvas shows sharp text.
  const float scale = PixelScale();
  const int pixels = PixelSize(scale);
  // With font size 14 on a canvas scaled by 2, glyphs are rendered at 28 pixels and k is 0.5,
  // which brings their metrics back to canvas units.
  const float k = static_cast<float>(fontSize_) / static_cast<float>(pixels);
  Font* font = font_.Get() != nullptr ? font_.Get() : Font::Default();
  GlyphAtlas* primary = font != nullptr ? FontCache::Instance().Atlas(*font, pixels) : nullptr;
  *lineCount = 0;
  if (primary == nullptr) return 0;
  Font* fallbackFont = Font::Fallback();
  GlyphAtlas* fallback =
      fallbackFont != nullptr ? FontCache::Instance().Atlas(*fallbackFont, pixels) : nullptr;
  // Only the primary font sets the line distance; fallback glyphs do not change it.
  const float lineHeight = primary->LineHeight() * k * lineSpacing_;

  struct LineGlyph {
    Glyph glyph;
    float x;
    uint32_t cp;
  };
  std::vector<LineGlyph> line;
  std::vector<std::pair<std::vector<LineGlyph>, float>> lines;
  float x = 0;
  float widest = 0;
  // The end of the line, less its trailing spaces, as wide as it is drawn.
  const auto finish = [&](std::vector<LineGlyph> glyphs) {
    // Spaces stay in the line but never extend its width themselves. Inner ones still count
    // through the x of the glyph after them, so only trailing ones are lost to alignment.
    float width = 0;
    for (const LineGlyph& g : glyphs) {
      if (g.cp != ' ') width = std::max(width, g.x + g.glyph.advance);
    }
    widest = std::max(widest, width);
    lines.emplace_back(std::move(glyphs), width);
  };
  for (const uint32_t cp : codepoints_) {
    if (cp == '\n') {
      finish(std::move(line));
      line.clear();
      x = 0;
      continue;
    }
    if (cp == '\r') continue;
    // The fallback is used only if it has a character the primary lacks; if neither has it, the
    // primary's Find decides what is drawn.
    GlyphAtlas* atlas = (primary->Provides(cp) || fallback == nullptr || !fallback->Provides(cp))
                            ? primary
                            : fallback;
    const Glyph* found = atlas->Find(cp);
    if (found == nullptr) continue;
    Glyph scaled = *found;
    scaled.advance *= k;
    scaled.width *= k;
    scaled.height *= k;
    const Glyph* glyph = &scaled;
    // A space may hang over the edge instead of starting a line. An empty line takes its first
    // glyph even if that is too wide, so each line makes progress.
    if (x + glyph->advance > wrapWidth && !line.empty() && cp != ' ') {
      // Break after the last space, or before the last character that allows it.
      size_t cut = line.size();
      // With "ab cd" in the line and "e" not fitting, the space at index 2 gives cut 3: "ab "
      // stays and "cd" moves down to be joined by "e".
      for (size_t i = line.size(); i-- > 0;) {
        if (line[i].cp == ' ') {
          cut = i + 1;
          break;
        }
        if (BreaksAnywhere(line[i].cp) || BreaksAnywhere(cp)) {
          cut = BreaksAnywhere(cp) ? line.size() : i + 1;
          break;
        }
      }
      // Without a place to break, the whole line is finished as it is and the word is split before
      // the current character.
      if (cut == line.size() || cut == 0) cut = line.size();
      std::vector<LineGlyph> rest(line.begin() + static_cast<std::ptrdiff_t>(cut), line.end());
      line.resize(cut);
      finish(std::move(line));
      line.clear();
      // The moved glyphs keep their spacing but start at 0. At 10 units each, "cd" goes from 30
      // and 40 to 0 and 10, and x from 50 to 20.
      const float shift = rest.empty() ? 0 : rest.front().x;
      for (LineGlyph& g : rest) {
        g.x -= shift;
        line.push_back(g);
      }
      x -= shift;
      if (rest.empty()) x = 0;
    }
    line.push_back({*glyph, x, cp});
    x += glyph->advance;
  }
  // The last line has no "\n" to end it. An empty string therefore still makes one line.
  finish(std::move(line));

  size_t shown = lines.size();
  // Only whole lines are kept: height 50 with line height 16 gives 3. The small addition keeps a
  // line that fits exactly from being lost to rounding. A line height of 0 skips the division.
  if (vertical_ == VerticalWrapMode::Truncate && lineHeight > 0) {
    shown = std::min(
        shown, static_cast<size_t>(std::max(0.0f, std::floor(rect.height / lineHeight + 1e-3f))));
  }
  *lineCount = static_cast<int>(shown);
  if (placed == nullptr) return widest;
  // Relies on the row-by-row order of TextAnchor: MiddleRight is 5, so column is 2 * 0.5 = 1 and
  // row is 1 * 0.5.
  const int anchor = static_cast<int>(alignment_);
  const float column = static_cast<float>(anchor % 3) * 0.5f;
  const float row = static_cast<float>(anchor / 3) * 0.5f;
  const float total = lineHeight * static_cast<float>(shown);
  // Negative when the lines are taller than the rectangle: height 40 and total 60 in a middle row
  // give -10, spilling equally at both ends.
  const float top = (rect.height - total) * row;
  for (size_t i = 0; i < shown; ++i) {
    const float left = (rect.width - lines[i].second) * column;
    for (const LineGlyph& g : lines[i].first) {
      if (g.glyph.width > 0) {
        placed->push_back({g.glyph, left + g.x, top + lineHeight * static_cast<float>(i)});
      }
    }
  }
  return widest;
}

float Text::PixelScale() const {
  const Canvas* canvas = GetCanvas();
  const Canvas* root = canvas != nullptr ? canvas->RootCanvas() : nullptr;
  return root != nullptr ? root->ScaleFactor() : 1.0f;
}

int Text::PixelSize(float scale) const {
  return std::clamp(static_cast<int>(std::lround(static_cast<float>(fontSize_) * scale)),
                    FontCache::kMinSize, FontCache::kMaxSize);
}

void Text::Layout(Rect rect) {
  Key key{text_,
          font_.Get() != nullptr ? font_->Serial() : 0,
          fontSize_,
          rect.width,
          rect.height,
          lineSpacing_,
          static_cast<int>(alignment_),
          static_cast<int>(horizontal_),
          static_cast<int>(vertical_),
          PixelSize(PixelScale())};
  // Glyph pages belong to a Player: a layout whose pages are gone is made again.
  const bool pagesAlive = std::all_of(placed_.begin(), placed_.end(),
                                      [](const Placed& p) { return !p.glyph.page.IsNull(); });
  // The key includes the pixel size, so a changed canvas scale also leads to a new layout.
  if (laidOut_ && pagesAlive && key == key_) return;
  key_ = std::move(key);
  laidOut_ = true;
  placed_.clear();
  lines_ = 0;
  Decode(text_, codepoints_);
  // Counts code points, not bytes. The key is already stored, so a refused text is not decoded
  // again until something in it changes.
  if (codepoints_.size() > kMaxCharacters) {
    if (!reportedTooLong_) {
      Console::LogError("Text '" + ObjectName() + "': " + std::to_string(codepoints_.size()) +
                        " characters are more than " + std::to_string(kMaxCharacters) +
                        "; nothing is drawn");
      reportedTooLong_ = true;
    }
    codepoints_.clear();
    codepoints_.shrink_to_fit();
    return;
  }
  const float wrap =
      horizontal_ == HorizontalWrapMode::Wrap ? rect.width : std::numeric_limits<float>::max();
  MeasureLines(wrap, &lines_, &placed_, rect);
}

void Text::OnPopulateMesh(Mesh& mesh, Rect rect) {
  Layout(rect);
  const Color32 color = Color32::From(GetColor());
  // Layout measures downwards while the rectangle's y grows upwards. For y 10, height 100, a glyph
  // of height 8 at top 20 gets its lower edge at 82.
  const float top = rect.y + rect.height;
  for (const Placed& p : placed_) {
    // Set per glyph, because neighbouring glyphs may lie on different pages.
    mesh.SetTexture(p.glyph.page.Get());
    mesh.AddRect({rect.x + p.x, top - p.top - p.glyph.height, p.glyph.width, p.glyph.height},
                 p.glyph.uv, color);
  }
}

float Text::PreferredWidth() {
  Decode(text_, codepoints_);
  if (codepoints_.size() > kMaxCharacters) return 0;
  int lines = 0;
  laidOut_ = false;
  return MeasureLines(std::numeric_limits<float>::max(), &lines, nullptr, {});
}

float Text::PreferredHeight() {
  const RectTransform* rt = GetRectTransform();
  const Rect r = rt != nullptr ? rt->GetRect() : Rect{};
  Decode(text_, codepoints_);
  if (codepoints_.size() > kMaxCharacters) return 0;
  laidOut_ = false;
  Font* font = font_.Get() != nullptr ? font_.Get() : Font::Default();
  const int pixels = PixelSize(PixelScale());
  GlyphAtlas* atlas = font != nullptr ? FontCache::Instance().Atlas(*font, pixels) : nullptr;
  if (atlas == nullptr) return 0;
  // Truncation would count only the lines that fit the present height, so it is switched off for
  // the measurement and restored afterwards.
  const VerticalWrapMode saved = vertical_;
  vertical_ = VerticalWrapMode::Overflow;
  int lines = 0;
  MeasureLines(
      horizontal_ == HorizontalWrapMode::Wrap ? r.width : std::numeric_limits<float>::max(), &lines,
      nullptr, r);
  vertical_ = saved;
  return atlas->LineHeight() * static_cast<float>(fontSize_) / static_cast<float>(pixels) *
         lineSpacing_ * static_cast<float>(lines);
}

int Text::LineCount() {
  const RectTransform* rt = GetRectTransform();
  Layout(rt != nullptr ? rt->GetRect() : Rect{});
  return lines_;
}

void Text::DescribeFields(Fields<Text>& f) {
  // Fields go through the setters, so authored values are clamped and mark the vertices dirty like
  // any other change.
  f.Include<Graphic>()
      .Add("text", &Text::GetText, &Text::SetText)
      .Add("fontSize", &Text::FontSize, &Text::SetFontSize)
      .Add("alignment", &Text::Alignment, &Text::SetAlignment)
      .Add("lineSpacing", &Text::LineSpacing, &Text::SetLineSpacing)
      .Add("horizontalOverflow", &Text::HorizontalOverflow, &Text::SetHorizontalOverflow)
      .Add("verticalOverflow", &Text::VerticalOverflow, &Text::SetVerticalOverflow);
}

}  // namespace engine
