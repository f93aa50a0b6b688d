/*
 * Turns overlay commands into quads for the draw list. Text goes through LayOut, which decodes it,
 * picks a glyph for each character from the default or fallback atlas and leaves the positions in
 * placed_. MeasureText returns only the resulting size, while Paint lays the text out again and
 * emits a quad for each glyph that has an area. Both scratch vectors are overwritten by the next
 * layout, so placed_ must be used before another call.
 */
#include "engine/imgui/glyph/GlyphPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Font.h"
#include "engine/render/text/FontCache.h"

namespace engine {
namespace {

// UTF-8 into code points; a byte that does not start a well-formed sequence reads as U+FFFD.
void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<uint8_t>(s[i]);
    // Ranges are tested from the highest down, so 0xE2 gives 3; a stray continuation byte (0x80 to
    // 0xBF) gives 0 and is rejected below.
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC0 ? 2
                                         : 0;
    // The mask keeps the lead byte's payload bits: for length 3 it is 0x0F, so 0xE2 0x82 0xAC
    // decodes to 0x20AC.
    uint32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
    bool ok = length > 0 && i + length <= s.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<uint8_t>(s[i + k]);
      ok = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // A bad sequence skips one byte only, so a valid character right behind it is still read.
    i += ok ? length : 1;
  }
}

// Characters of scripts written without spaces: a line may break before any of them.
bool IsCjk(uint32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

uint8_t Channel(float v) {
  // Clamping comes first so that a value outside 0 to 1 cannot wrap in the cast; 0.5 becomes 128.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Vector2 GlyphPainter::MeasureText(std::string_view text, float size, float wrapWidth) {
  return LayOut(text, size, wrapWidth);
}

Vector2 GlyphPainter::LayOut(std::string_view text, float size, float wrapWidth) {
  placed_.clear();
  const int pixels =
      std::clamp(static_cast<int>(std::lround(size)), FontCache::kMinSize, FontCache::kMaxSize);
  Font* font = Font::Default();
  GlyphAtlas* primary = font != nullptr ? FontCache::Instance().Atlas(*font, pixels) : nullptr;
  // Without a default font or its atlas, text has zero size and placed_ stays empty, so Paint
  // draws no glyphs.
  if (primary == nullptr) return {};
  Font* fallbackFont = Font::Fallback();
  GlyphAtlas* fallback =
      fallbackFont != nullptr ? FontCache::Instance().Atlas(*fallbackFont, pixels) : nullptr;
  const float lineHeight = std::ceil(primary->LineHeight());

  DecodeUtf8(text, codepoints_);
  float x = 0, y = 0, widest = 0;
  size_t lineStart = 0;  // first glyph of the current line in placed_
  size_t breakAt = 0;    // where the line may break: the glyph that would start the next
  bool canBreak = false;
  const auto newLine = [&] {
    x = 0;
    y += lineHeight;
    lineStart = placed_.size();
    canBreak = false;
  };
  for (const uint32_t cp : codepoints_) {
    if (cp == '\n') {
      newLine();
      continue;
    }
    if (cp == '\r') continue;
    // A tab is four spaces wide (tracebacks indent with them).
    const bool tab = cp == '\t';
    const uint32_t shown = tab ? ' ' : cp;
    // The fallback is chosen only when it has the character and the primary lacks it; if both lack
    // it, the primary's Find decides what is shown.
    GlyphAtlas* atlas =
        (!primary->Provides(shown) && fallback != nullptr && fallback->Provides(shown)) ? fallback
                                                                                        : primary;
    const Glyph* found = atlas->Find(shown);
    if (found == nullptr) continue;
    // A copy, so that widening a tab leaves the atlas's own glyph as it was.
    Glyph widened = *found;
    if (tab) widened.advance *= 4;
    const Glyph* glyph = &widened;
    if (IsCjk(cp) && placed_.size() > lineStart) {
      breakAt = placed_.size();
      canBreak = true;
    }
    // Spaces never cause a wrap and may hang past the edge. Requiring x > 0 keeps a glyph wider
    // than the whole line from leaving an empty line above it.
    if (wrapWidth > 0 && shown != ' ' && x > 0 && x + glyph->advance > wrapWidth) {
      // A break point at the end of placed_ means that no word is in progress, so this glyph alone
      // starts the new line.
      if (canBreak && breakAt > lineStart && breakAt < placed_.size()) {
        // The word in progress moves down to a line of its own.
        const float shift = placed_[breakAt].x;
        y += lineHeight;
        for (size_t i = breakAt; i < placed_.size(); ++i) {
          placed_[i].x -= shift;
          placed_[i].y = y;
        }
        x -= shift;
        lineStart = breakAt;
        canBreak = false;
      } else {
        newLine();
      }
    }
    placed_.push_back({*glyph, x, y});
    // A space counts towards the width only through a visible glyph after it, so trailing spaces
    // do not push centred text aside.
    if (shown != ' ') widest = std::max(widest, x + glyph->advance);
    x += glyph->advance;
    if (shown == ' ' || IsCjk(cp)) {
      breakAt = placed_.size();
      canBreak = true;
    }
  }
  // The last line is added here, so even empty text is one line high.
  return {widest, y + lineHeight};
}

void GlyphPainter::Quad(DrawList& list, Rect rect, Rect uv, Color color, Texture2D* texture,
                        PixelRect clip) {
  const auto first = static_cast<uint32_t>(list.vertices.size());
  // Only the last batch can be extended: joining an earlier one with the same texture and clip
  // would change the drawing order.
  if (list.batches.empty() || list.batches.back().texture.Get() != texture ||
      !list.batches.back().clipped || !(list.batches.back().clip == clip)) {
    DrawBatch& batch = list.batches.emplace_back();
    batch.texture = Ref<Texture2D>(texture);
    batch.clipped = true;
    batch.clip = clip;
    batch.firstVertex = first;
    batch.firstIndex = static_cast<uint32_t>(list.indices.size());
  }
  DrawBatch& batch = list.batches.back();
  const uint8_t r = Channel(color.r), g = Channel(color.g), b = Channel(color.b);
  const uint8_t a = Channel(color.a);
  // uv is v down here: top-left first.
  const float x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  const float u1 = uv.x + uv.width, v1 = uv.y + uv.height;
  list.vertices.push_back({rect.x, rect.y, r, g, b, a, uv.x, uv.y});
  list.vertices.push_back({x1, rect.y, r, g, b, a, u1, uv.y});
  list.vertices.push_back({x1, y1, r, g, b, a, u1, v1});
  list.vertices.push_back({rect.x, y1, r, g, b, a, uv.x, v1});
  // Indices count from the batch's first vertex, so a batch's second quad starts at 4 whatever the
  // list held before.
  const int base = static_cast<int>(first - batch.firstVertex);
  for (const int i : {0, 1, 2, 0, 2, 3})
    list.indices.push_back(base + i);
  batch.vertexCount += 4;
  batch.indexCount += 6;
}

void GlyphPainter::Paint(const std::vector<OverlayCommand>& commands, DrawList& list) {
  for (const OverlayCommand& c : commands) {
    if (c.clip.width <= 0 || c.clip.height <= 0) continue;
    if (c.kind == OverlayCommand::Kind::Fill) {
      Quad(list, c.rect, {}, c.color, nullptr, c.clip);
      continue;
    }
    const bool centred = c.align == OverlayCommand::Align::Center;
    const Vector2 size = LayOut(c.text, c.size, centred ? 0 : c.rect.width);
    // Flooring drops the half pixel: text 33 wide in a rectangle of 100 is offset by 33. Text
    // wider than the rectangle gets a negative offset and overhangs both sides.
    const float left = c.rect.x + (centred ? std::floor((c.rect.width - size.x) / 2) : 0);
    const float top = c.rect.y + (centred ? std::floor((c.rect.height - size.y) / 2) : 0);
    const auto bottom = static_cast<float>(c.clip.y + c.clip.height);
    for (const Placed& p : placed_) {
      // Glyphs are stored in order of rising y, so once one starts below the clip, the rest do
      // too.
      if (top + p.y >= bottom) break;
      if (p.glyph.width <= 0 || p.glyph.height <= 0) continue;
      // Atlas coordinates are v up; the draw list's are v down.
      const Rect uv{p.glyph.uv.x, 1.0f - (p.glyph.uv.y + p.glyph.uv.height), p.glyph.uv.width,
                    p.glyph.uv.height};
      Quad(list, {left + p.x, top + p.y, p.glyph.width, p.glyph.height}, uv, c.color,
           p.glyph.page.Get(), c.clip);
    }
  }
}

}  // namespace engine
