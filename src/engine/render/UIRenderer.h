#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/content/Material.h"
#include "engine/object/Ref.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"

namespace engine {

class Canvas;
class Graphic;
class Transform;

// Builds the frame's draw list from the live canvases: canvases in drawing order, each tree
// depth first in hierarchy order; graphics' cached meshes placed on the screen, tinted by the
// canvas groups above them, clipped by the clip areas above them, and joined into batches of
// one texture, pass and clip. When nothing has changed since the last frame (no transform,
// graphic, canvas or material changed and the screen kept its size) the last list is kept as
// it is and nothing is rebuilt or allocated.
class UIRenderer {
 public:
  // Brings the list up to date for a screen of width × height pixels; true when it was rebuilt.
  bool Update(int width, int height);
  const DrawList& List() const { return list_; }
  // Forgets the last list, so that the next Update rebuilds it.
  void Invalidate() { builtStamp_ = 0; }
  uint64_t Rebuilds() const { return rebuilds_; }

 private:
  struct Context {
    const Canvas* canvas;
    float alpha;
    bool clipped;
    PixelRect clip;
  };
  void BuildCanvas(Canvas& canvas);
  void Visit(Transform& transform, Context context);
  void AddGraphic(Graphic& graphic, const Context& context);
  void Append(Graphic& graphic, const Context& context, DrawPass pass, Material* material);
  DrawBatch& BatchFor(Texture2D* texture, Material* material, DrawPass pass,
                      const Context& context);
  bool MaterialsChanged() const;

  DrawList list_;
  int width_ = 0, height_ = 0;
  uint64_t builtStamp_ = 0;
  uint64_t rebuilds_ = 0;
  int depth_ = 0;
  // Materials the list depends on, with the version each had when it was built.
  std::vector<std::pair<Ref<Material>, uint64_t>> materials_;
  // Graphics already told that their shader is missing.
  std::unordered_set<uint64_t> reported_;
  // The highlight pass's polygon being clipped, and the clipper's output.
  std::vector<MeshVertex> polygon_;
  std::vector<MeshVertex> scratch_;
};

}  // namespace engine
