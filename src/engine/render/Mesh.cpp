/*
 * Gathers a graphic's triangles in one vertex list and one index list, divided into parts that
 * each draw with one texture. SetTexture opens a part at the current end of the indices and
 * AddTriangle grows the last part, so the parts follow each other without gaps in drawing order.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Clamping first keeps the result within 0..255; 0.5 becomes lround(127.5) = 128.
uint8_t Channel(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Color32 Color32::From(Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

void Mesh::Clear() {
  vertices_.clear();
  indices_.clear();
  parts_.clear();
}

void Mesh::SetTexture(Texture2D* texture) {
  if (!parts_.empty() && parts_.back().texture == texture) return;
  // A part that has no triangles yet takes the new texture, so two calls in a row leave no empty
  // part behind.
  if (!parts_.empty() && parts_.back().indexCount == 0) {
    parts_.back().texture = texture;
    return;
  }
  parts_.push_back({texture, static_cast<uint32_t>(indices_.size()), 0});
}

uint32_t Mesh::AddVertex(const MeshVertex& v) {
  vertices_.push_back(v);
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  if (parts_.empty()) parts_.push_back({nullptr, 0, 0});
  indices_.push_back(a);
  indices_.push_back(b);
  indices_.push_back(c);
  parts_.back().indexCount += 3;
}

void Mesh::AddQuad(const MeshVertex& bl, const MeshVertex& tl, const MeshVertex& tr,
                   const MeshVertex& br) {
  const uint32_t a = AddVertex(bl);
  const uint32_t b = AddVertex(tl);
  const uint32_t c = AddVertex(tr);
  const uint32_t d = AddVertex(br);
  // Both triangles share the diagonal from bottom-left to top-right, so four vertices serve six
  // indices.
  AddTriangle(a, b, c);
  AddTriangle(c, d, a);
}

void Mesh::AddRect(Rect p, Rect uv, Color32 color) {
  AddQuad({{p.x, p.y}, color, {uv.x, uv.y}},
          {{p.x, p.y + p.height}, color, {uv.x, uv.y + uv.height}},
          {{p.x + p.width, p.y + p.height}, color, {uv.x + uv.width, uv.y + uv.height}},
          {{p.x + p.width, p.y}, color, {uv.x + uv.width, uv.y}});
}

}  // namespace engine
