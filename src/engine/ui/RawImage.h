#pragma once
#include "engine/content/Asset.h"
#include "engine/content/Texture2D.h"
#include "engine/math/Rect.h"
#include "engine/object/Fields.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A graphic drawn from a whole texture (or the part uvRect selects), tinted by its colour.
// With the material "Unlit/Unlit_YUV" it draws the three planes the material holds
// ("_YTex", "_UTex", "_VTex", one channel each, the chroma planes at half size) instead: video
// frames land here, written into the same plane textures each frame (Texture2D::UpdatePixels).
// Authored fields: "texture", "uvRect" ([x, y, w, h]), "color", "material", "raycastTarget".
class RawImage final : public Graphic {
 public:
  Texture2D* GetTexture() const { return texture_.Get(); }
  void SetTexture(Texture2D* texture);
  Rect UvRect() const { return uvRect_; }
  void SetUvRect(Rect uv);
  // Sizes the rect transform to the texture's pixel size.
  void SetNativeSize();

  // Makes the image show video planes: a material of "Unlit/Unlit_YUV" (created once and kept)
  // given the three planes. Throws std::invalid_argument unless the planes are one-channel
  // textures with the chroma planes each half the luma size (rounded up).
  void SetYuvPlanes(Texture2D* y, Texture2D* u, Texture2D* v);

  static void DescribeFields(Fields<RawImage>& f);

 protected:
  void OnPopulateMesh(Mesh& mesh, Rect rect) override;

 private:
  AssetRef<Texture2D> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace engine
