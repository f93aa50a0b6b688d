#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// An image in memory: width × height pixels, rows top to bottom, of 8-bit RGBA or of one 8-bit
// channel (the planes of a video frame). Every change of its pixels moves its version on, which
// is how the renderer knows to upload it again.
class Texture2D final : public Asset {
 public:
  enum class Format { RGBA32, R8 };

  // Largest side accepted from an image file; bigger images are refused before decoding.
  static constexpr int kMaxSide = 16384;
  // Most decoded bytes per byte of image file accepted.
  static constexpr uint64_t kMaxExpansion = 1100;

  Texture2D(int width, int height, std::vector<uint8_t> rgba);
  // Pixels of the given format (R8: one byte a pixel); zero-filled when `pixels` is empty.
  Texture2D(int width, int height, Format format, std::vector<uint8_t> pixels = {});

  // Decodes a PNG (or another format the image decoder reads). Throws AssetError naming
  // `origin` for data that is not an image or whose size is out of range.
  static Texture2D* FromImage(std::span<const uint8_t> bytes, std::string_view origin);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Format PixelFormat() const { return format_; }
  int BytesPerPixel() const { return format_ == Format::RGBA32 ? 4 : 1; }
  const std::vector<uint8_t>& Pixels() const { return rgba_; }
  // Replaces every pixel in place (no allocation): `pixels` must hold exactly the texture's
  // bytes (std::invalid_argument otherwise). Moves the version on.
  void UpdatePixels(std::span<const uint8_t> pixels);
  // Writable pixels; call MarkChanged after writing them.
  std::vector<uint8_t>& MutablePixels() { return rgba_; }
  void MarkChanged() { ++version_; }
  uint64_t Version() const { return version_; }
  // Colour of one pixel as 0xRRGGBBAA (tests, tools); an R8 pixel reads as grey, opaque.
  uint32_t PixelAt(int x, int y) const;

  std::string TypeName() const override { return "Texture2D"; }
  bool ReloadFrom(Asset& fresh) override;

 private:
  int width_;
  int height_;
  Format format_ = Format::RGBA32;
  std::vector<uint8_t> rgba_;
  uint64_t version_ = 1;
};

}  // namespace engine
