/*
 * Holds pixels as one tightly packed byte vector and decodes image files into it. Both
 * constructors insist that the byte count matches the size and format, and PixelAt relies on that
 * when it indexes without further checks. FromImage goes from header to limits to full decode, and
 * ends in the RGBA constructor.
 */
#include "engine/content/Texture2D.h"

#include <stb_image.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/content/AssetError.h"

namespace engine {

bool Texture2D::ReloadFrom(Asset& fresh) {
  auto* texture = dynamic_cast<Texture2D*>(&fresh);
  if (texture == nullptr) return false;
  width_ = texture->width_;
  height_ = texture->height_;
  rgba_ = texture->rgba_;
  return true;
}

Texture2D::Texture2D(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {
  // The sign test runs first, since a negative side cast to size_t would become huge. The size is
  // read from the member because the parameter has been moved from. A 2 × 3 texture needs 24
  // bytes.
  if (width_ < 0 || height_ < 0 ||
      rgba_.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4) {
    throw AssetError("a texture needs width × height × 4 bytes of pixels");
  }
}

Texture2D::Texture2D(int width, int height, Format format, std::vector<uint8_t> pixels)
    : width_(width), height_(height), format_(format), rgba_(std::move(pixels)) {
  if (width_ < 0 || height_ < 0) throw AssetError("a texture needs a size of at least 0 × 0");
  const size_t size =
      static_cast<size_t>(width_) * static_cast<size_t>(height_) * (format == Format::R8 ? 1 : 4);
  // With no pixels given, a 4 × 2 texture gets 8 zero bytes as R8 and 32 as RGBA32.
  if (rgba_.empty()) rgba_.assign(size, 0);
  if (rgba_.size() != size)
    throw AssetError("a texture needs width × height × bytes-per-pixel bytes of pixels");
}

void Texture2D::UpdatePixels(std::span<const uint8_t> pixels) {
  if (pixels.size() != rgba_.size()) {
    throw std::invalid_argument("UpdatePixels needs " + std::to_string(rgba_.size()) +
                                " bytes for texture '" + Name() + "', not " +
                                std::to_string(pixels.size()));
  }
  // Writes into the existing storage, which relies on the size check above.
  std::copy(pixels.begin(), pixels.end(), rgba_.begin());
  ++version_;
}

Texture2D* Texture2D::FromImage(std::span<const uint8_t> bytes, std::string_view origin) {
  const std::string where(origin);
  // The decoder takes its length as an int, so a larger buffer must be refused before the cast
  // below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    throw AssetError(where + ": not an image (empty or too large)");
  }
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // Read the header first so that a hostile size is refused before any pixel memory is taken.
  if (stbi_info_from_memory(bytes.data(), length, &w, &h, &channels) == 0) {
    throw AssetError(where + ": not a readable image (" + stbi_failure_reason() + ")");
  }
  // No image format this reads expands its data more than deflate does (about 1032 to 1),
  // so a header claiming more pixels than its file can hold is hostile or damaged.
  const uint64_t pixelBytes = uint64_t(std::max(w, 0)) * uint64_t(std::max(h, 0)) * 4;
  // A 100-byte file may claim at most 110000 decoded bytes: 100 × 100 needs 40000 and passes, 200
  // × 200 needs 160000 and is refused.
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
      pixelBytes > uint64_t(bytes.size()) * kMaxExpansion) {
    throw AssetError(where + ": image size " + std::to_string(w) + "x" + std::to_string(h) +
                     " is out of range for a file of " + std::to_string(bytes.size()) + " bytes");
  }
  // The final 4 asks for RGBA whatever channels the file has. The deleter returns the decoder's
  // buffer on every way out, even if the copy into the vector throws.
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4), &stbi_image_free);
  if (!pixels) throw AssetError(where + ": damaged image (" + stbi_failure_reason() + ")");
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  std::vector<uint8_t> rgba(pixels.get(), pixels.get() + size);
  return Asset::Create<Texture2D>(w, h, std::move(rgba));
}

uint32_t Texture2D::PixelAt(int x, int y) const {
  // Outside the image the result is 0, the same as a fully transparent black pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (format_ == Format::R8) {
    const uint32_t v =
        rgba_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    // The one channel is repeated: 0x80 gives 0x808080ff.
    return (v << 24) | (v << 16) | (v << 8) | 0xffu;
  }
  // With width 4, pixel (1, 2) starts at byte (2 × 4 + 1) × 4 = 36.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  // Each byte is widened to uint32_t first, as shifting a promoted int by 24 could reach its sign
  // bit.
  return (uint32_t{rgba_[i]} << 24) | (uint32_t{rgba_[i + 1]} << 16) |
         (uint32_t{rgba_[i + 2]} << 8) | uint32_t{rgba_[i + 3]};
}

}  // namespace engine
