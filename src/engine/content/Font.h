#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// A TrueType or OpenType font file (a collection's first face) held in memory. Texts draw
// glyphs from it at the sizes they ask for; glyphs it lacks come from the fallback font.
class Font final : public Asset {
 public:
  // Largest font file accepted.
  static constexpr size_t kMaxBytes = 64u << 20;

  explicit Font(std::vector<uint8_t> bytes);

  // Reads a font file; throws AssetError naming the path when it cannot.
  static Font* FromFile(const std::string& path);
  // The default font (DejaVu Sans) and the fallback for the glyphs a font lacks (WenQuanYi
  // Micro Hei: Chinese, Japanese, Korean), loaded on first use from the system's font folder.
  // Null, with one error line, when the font file is not installed.
  static Font* Default();
  static Font* Fallback();

  std::shared_ptr<const std::vector<uint8_t>> Bytes() const { return bytes_; }
  std::string TypeName() const override { return "Font"; }

 private:
  std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

}  // namespace engine
