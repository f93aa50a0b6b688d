#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/Texture2D.h"
#include "engine/math/Rect.h"
#include "engine/object/Ref.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

// A glyph drawn into an atlas page: its bitmap spans width × height units from the top of the
// line (its top at the font's ascent above the baseline) and the pen moves on by advance.
struct Glyph {
  Ref<Texture2D> page;
  Rect uv;  // in the page, v up
  float width = 0, height = 0;
  float advance = 0;
};

// The glyphs of one font at one pixel size, rendered by SDL2_ttf on first use into pages of
// white glyphs on transparency (tinted by the vertex colour when drawn). Owns its TTF font.
class GlyphAtlas {
 public:
  static constexpr int kPageSize = 1024;
  static constexpr int kMaxPages = 8;

  // `bytes` stays alive as long as the atlas (the font reads it lazily).
  // `name` says which font an error is about.
  GlyphAtlas(std::shared_ptr<const std::vector<uint8_t>> bytes, int pixelSize,
             const std::string& name);
  ~GlyphAtlas();
  GlyphAtlas(const GlyphAtlas&) = delete;
  GlyphAtlas& operator=(const GlyphAtlas&) = delete;

  bool Valid() const { return font_ != nullptr; }
  bool Provides(uint32_t codepoint) const;
  // The glyph, rendered on first use; null when it cannot be drawn (no room, no bitmap).
  const Glyph* Find(uint32_t codepoint);
  float LineHeight() const { return lineHeight_; }
  float Ascent() const { return ascent_; }
  // Whether its pages are still alive (they belong to a Player).
  bool PagesAlive() const;
  size_t PageCount() const { return pages_.size(); }

 private:
  bool Place(int w, int h, int& x, int& y);

  std::shared_ptr<const std::vector<uint8_t>> bytes_;
  TTF_Font* font_ = nullptr;
  float lineHeight_ = 0;
  float ascent_ = 0;
  std::unordered_map<uint32_t, Glyph> glyphs_;
  std::vector<Ref<Texture2D>> pages_;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;
  bool full_ = false;
};

}  // namespace engine
