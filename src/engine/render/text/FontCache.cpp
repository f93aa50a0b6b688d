/*
 * Hands out one glyph atlas per font serial and clamped size, made on first request and owned by
 * the map.
 */
#include "engine/render/text/FontCache.h"

#include <algorithm>

#include "engine/content/Font.h"

namespace engine {

FontCache& FontCache::Instance() {
  static FontCache cache;
  return cache;
}

GlyphAtlas* FontCache::Atlas(const Font& font, int pixelSize) {
  const int size = std::clamp(pixelSize, kMinSize, kMaxSize);
  const auto key = std::make_pair(font.Serial(), size);
  if (const auto it = atlases_.find(key); it != atlases_.end()) {
    // An unreadable font's atlas stays cached too: having no pages counts as alive, so the font is
    // not opened and reported again at each lookup.
    if (it->second.atlas->PagesAlive())
      return it->second.atlas->Valid() ? it->second.atlas.get() : nullptr;
    atlases_.erase(it);
  }
  std::erase_if(atlases_, [](const auto& e) { return e.second.font.IsNull(); });
  Entry entry{const_cast<Font*>(&font),
              std::make_unique<GlyphAtlas>(font.Bytes(), size, font.Name())};
  GlyphAtlas* atlas = entry.atlas.get();
  atlases_.emplace(key, std::move(entry));
  return atlas->Valid() ? atlas : nullptr;
}

}  // namespace engine
