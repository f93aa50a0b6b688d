#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A frame's pixels: RGBA rows from the top.
struct Snapshot {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // 0xRRGGBBAA at (x, y) from the top-left; 0 outside.
  uint32_t PixelAt(int x, int y) const;
  // Writes a PNG; throws std::runtime_error naming the path when it cannot.
  void WritePng(const std::string& path) const;
  // Reads a PNG; throws std::runtime_error naming the path when it cannot.
  static Snapshot ReadPng(const std::string& path);
  // How many pixels differ from `other` by more than `tolerance` in any channel (every pixel
  // when the sizes differ).
  size_t CountDifferences(const Snapshot& other, int tolerance) const;
};

}  // namespace engine
