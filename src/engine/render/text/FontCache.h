#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/object/Ref.h"
#include "engine/render/text/GlyphAtlas.h"

namespace engine {

class Font;

// The glyph atlases of the fonts in use, one per font and pixel size, shared by every text.
// Atlases of fonts (or pages) that are gone are dropped on the next lookup. Main thread only.
class FontCache {
 public:
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 300;

  static FontCache& Instance();
  // The atlas of the font at the size (clamped into kMinSize..kMaxSize); null when the font
  // cannot be read.
  GlyphAtlas* Atlas(const Font& font, int pixelSize);

 private:
  struct Entry {
    Ref<Font> font;
    std::unique_ptr<GlyphAtlas> atlas;
  };
  std::map<std::pair<uint64_t, int>, Entry> atlases_;
};

}  // namespace engine
