/*
 * Turns codepoints into white bitmaps packed into texture pages. Find answers from its table or
 * else measures and renders the glyph, asks Place for a spot and copies the bitmap there. Place
 * fills only the last page, so the pen and row height describe that page alone. If the constructor
 * cannot open the font, font_ stays null and lookups find nothing.
 */
#include "engine/render/text/GlyphAtlas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/console/Console.h"
#include "engine/content/Asset.h"

namespace engine {

GlyphAtlas::GlyphAtlas(std::shared_ptr<const std::vector<uint8_t>> bytes, int pixelSize,
                       const std::string& name)
    : bytes_(std::move(bytes)) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) {
    Console::LogError(std::string("cannot start the font renderer: ") + TTF_GetError());
    return;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes_->data(), static_cast<int>(bytes_->size()));
  // The 1 hands the stream to SDL_ttf, which closes it with the font and also when opening fails.
  font_ = rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
  if (font_ == nullptr) {
    Console::LogError("cannot read a font from '" + name +
                      "' (texts in it draw nothing): " + TTF_GetError());
    return;
  }
  lineHeight_ = static_cast<float>(TTF_FontLineSkip(font_));
  ascent_ = static_cast<float>(TTF_FontAscent(font_));
}

GlyphAtlas::~GlyphAtlas() {
  if (font_ != nullptr) TTF_CloseFont(font_);
}

bool GlyphAtlas::Provides(uint32_t codepoint) const {
  return font_ != nullptr && TTF_GlyphIsProvided32(font_, codepoint) != 0;
}

bool GlyphAtlas::PagesAlive() const {
  return std::all_of(pages_.begin(), pages_.end(),
                     [](const Ref<Texture2D>& p) { return !p.IsNull(); });
}

// Shelf packing: glyphs left to right in rows as tall as their tallest glyph.
bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
  // One empty pixel is kept on each side so that filtering does not mix in a neighbour; the
  // largest side that fits is 1022.
  if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
  // A glyph 30 wide at pen 0 covers columns 1 to 30 and moves the pen to 31, so the next starts at
  // 32. At pen 1000 it would need 1031 columns and opens a new row.
  if (!pages_.empty() && penX_ + w + 1 > kPageSize) {
    penX_ = 0;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  // Room left on the earlier page is not used again, as the pen restarts on the new one.
  if (pages_.empty() || penY_ + h + 1 > kPageSize) {
    if (static_cast<int>(pages_.size()) == kMaxPages) return false;
    pages_.emplace_back(Asset::Create<Texture2D>(
        kPageSize, kPageSize, std::vector<uint8_t>(size_t{kPageSize} * kPageSize * 4, 0)));
    pages_.back()->SetName("glyph atlas page");
    penX_ = penY_ = rowHeight_ = 0;
  }
  x = penX_ + 1;
  y = penY_ + 1;
  penX_ += w + 1;
  rowHeight_ = std::max(rowHeight_, h);
  return true;
}

const Glyph* GlyphAtlas::Find(uint32_t codepoint) {
  if (font_ == nullptr) return nullptr;
  if (const auto it = glyphs_.find(codepoint); it != glyphs_.end()) return &it->second;
  // Once no room is left, glyphs already stored are still found above; only new ones are turned
  // down.
  if (full_) return nullptr;
  int advance = 0, minx = 0, maxx = 0, miny = 0, maxy = 0;
  TTF_GlyphMetrics32(font_, codepoint, &minx, &maxx, &miny, &maxy, &advance);
  Glyph glyph;
  glyph.advance = static_cast<float>(advance);
  SDL_Surface* surface = TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
  // A glyph without a bitmap is still stored with its advance and no page, so the pen can move on
  // and it is not rendered again.
  if (surface != nullptr) {
    // In this format alpha is the top byte of each 32-bit value, so the shift by 24 below works in
    // either byte order.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    int x = 0, y = 0;
    if (argb != nullptr && Place(argb->w, argb->h, x, y)) {
      Texture2D& page = *pages_.back();
      std::vector<uint8_t>& pixels = page.MutablePixels();
      SDL_LockSurface(argb);
      for (int row = 0; row < argb->h; ++row) {
        const auto* src = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(row) * argb->pitch);
        uint8_t* dst =
            &pixels[(static_cast<size_t>(y + row) * kPageSize + static_cast<size_t>(x)) * 4];
        for (int col = 0; col < argb->w; ++col) {
          dst[col * 4] = dst[col * 4 + 1] = dst[col * 4 + 2] = 255;
          dst[col * 4 + 3] = static_cast<uint8_t>(src[col] >> 24);
        }
      }
      SDL_UnlockSurface(argb);
      page.MarkChanged();
      glyph.page = &page;
      glyph.width = static_cast<float>(argb->w);
      glyph.height = static_cast<float>(argb->h);
      // A 30×40 glyph at (1, 1) gets v = 1 − 41/1024 = 983/1024, its lower edge, and a height of
      // 40/1024.
      const float s = static_cast<float>(kPageSize);
      // Rows run from the top of the page; texture coordinates from its bottom.
      glyph.uv = {static_cast<float>(x) / s, 1.0f - static_cast<float>(y + argb->h) / s,
                  static_cast<float>(argb->w) / s, static_cast<float>(argb->h) / s};
    } else if (argb != nullptr) {
      if (!full_) Console::LogError("a glyph atlas is full; further new glyphs are not drawn");
      full_ = true;
    }
    if (argb != nullptr) SDL_FreeSurface(argb);
  }
  // Elements of an unordered_map keep their address when it grows, so returned pointers stay good
  // for the atlas's life.
  return &glyphs_.emplace(codepoint, glyph).first->second;
}

}  // namespace engine
