#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// An image in memory: width × height pixels of 8-bit RGBA, rows top to bottom.
class Texture2D final : public Asset {
 public:
  // Largest side accepted from an image file; bigger images are refused before decoding.
  static constexpr int kMaxSide = 16384;
  // Most decoded bytes per byte of image file accepted.
  static constexpr uint64_t kMaxExpansion = 1100;

  Texture2D(int width, int height, std::vector<uint8_t> rgba);

  // Decodes a PNG (or another format the image decoder reads). Throws AssetError naming
  // `origin` for data that is not an image or whose size is out of range.
  static Texture2D* FromImage(std::span<const uint8_t> bytes, std::string_view origin);

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<uint8_t>& Pixels() const { return rgba_; }
  // Colour of one pixel as 0xRRGGBBAA (tests, tools).
  uint32_t PixelAt(int x, int y) const;

  std::string TypeName() const override { return "Texture2D"; }
  bool ReloadFrom(Asset& fresh) override;

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgba_;
};

}  // namespace engine
