/*
 * Looks up, stores, loads and compares the pixels of a frame, with the stb libraries doing the PNG
 * work. The methods rely on rgba holding width × height × 4 bytes, with no padding between rows.
 */
#include "engine/render/Snapshot.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace engine {

uint32_t Snapshot::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  // In an image 10 pixels wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const size_t i =
      (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return (uint32_t{rgba[i]} << 24) | (uint32_t{rgba[i + 1]} << 16) | (uint32_t{rgba[i + 2]} << 8) |
         uint32_t{rgba[i + 3]};
}

void Snapshot::WritePng(const std::string& path) const {
  if (width <= 0 || height <= 0 ||
      stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    throw std::runtime_error("cannot write the snapshot '" + path + "'");
  }
}

Snapshot Snapshot::ReadPng(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb expand to RGBA whatever the file holds, and the deleter frees
  // its buffer even if the copy throws.
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(
      stbi_load(path.c_str(), &w, &h, &channels, 4), &stbi_image_free);
  if (!pixels) throw std::runtime_error("cannot read the image '" + path + "'");
  Snapshot s;
  s.width = w;
  s.height = h;
  s.rgba.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  return s;
}

size_t Snapshot::CountDifferences(const Snapshot& other, int tolerance) const {
  // With different sizes the larger area is the answer: 4 × 4 against 2 × 10 gives 20.
  if (width != other.width || height != other.height)
    return static_cast<size_t>(std::max(width * height, other.width * other.height));
  size_t count = 0;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      if (std::abs(int{rgba[i + c]} - int{other.rgba[i + c]}) > tolerance) {
        ++count;
        // One channel is enough, so a pixel counts once however many of its channels differ.
        break;
      }
    }
  }
  return count;
}

}  // namespace engine
