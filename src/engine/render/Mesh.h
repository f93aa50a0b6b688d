#pragma once
#include <cstdint>
#include <vector>

#include "engine/content/Texture2D.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"

namespace engine {

// A colour of four 8-bit channels, as vertices carry it.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(const Color32&) const = default;
  static Color32 From(Color c);
};

// One corner of a graphic's triangles, in the graphic's local rectangle space (units of its
// rect transform), with its texture coordinate (0..1, v up).
struct MeshVertex {
  Vector2 position;
  Color32 color;
  Vector2 uv;
};

// A run of indices drawn with one texture (null: untextured, the vertex colour alone).
struct SubMesh {
  Ref<Texture2D> texture;
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

// The triangles a graphic draws. Clearing keeps the storage, so a graphic that rebuilds its mesh
// again and again stops allocating once it has reached its size.
class Mesh {
 public:
  void Clear();
  bool Empty() const { return indices_.empty(); }

  // Later triangles use this texture (a new part starts when it differs from the current one).
  void SetTexture(Texture2D* texture);
  // A quad from its corners bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const MeshVertex& bl, const MeshVertex& tl, const MeshVertex& tr,
               const MeshVertex& br);
  // An axis-aligned quad with the given texture coordinates.
  void AddRect(Rect position, Rect uv, Color32 color);
  uint32_t AddVertex(const MeshVertex& v);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

  const std::vector<MeshVertex>& Vertices() const { return vertices_; }
  std::vector<MeshVertex>& MutableVertices() { return vertices_; }
  const std::vector<uint32_t>& Indices() const { return indices_; }
  const std::vector<SubMesh>& Parts() const { return parts_; }

 private:
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> parts_;
};

}  // namespace engine
