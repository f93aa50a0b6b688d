#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Material.h"
#include "engine/content/Texture2D.h"
#include "engine/object/Ref.h"

namespace engine {

// A corner of a triangle ready for the rasteriser: screen pixels with the origin at the top-left
// corner and y down, a colour, and texture coordinates with v down.
struct DrawVertex {
  float x = 0, y = 0;
  uint8_t r = 255, g = 255, b = 255, a = 255;
  float u = 0, v = 0;
};

// How a batch's pixels are made: as they are, in grey, or converted from the three video planes
// of its material.
enum class DrawPass : uint8_t { Normal, Gray, Yuv };

// A screen rectangle in whole pixels (origin top-left).
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// A run of triangles drawn with one texture, pass and clip.
struct DrawBatch {
  Ref<Texture2D> texture;  // null: untextured
  Ref<Material> material;  // the planes of a Yuv batch
  DrawPass pass = DrawPass::Normal;
  bool clipped = false;
  PixelRect clip;
  uint32_t firstVertex = 0, vertexCount = 0;
  uint32_t firstIndex = 0, indexCount = 0;  // indices count from firstVertex
};

// What one frame draws, in order.
struct DrawList {
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<DrawBatch> batches;

  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
  size_t TriangleCount() const { return indices.size() / 3; }
};

}  // namespace engine
