/*
 * Feeds a textured rectangle into the mesh, or points a YUV material at three video planes. The
 * setters only store state and mark the vertices dirty; OnPopulateMesh later reads the texture, UV
 * rectangle and colour.
 */
#include "engine/ui/RawImage.h"

#include <stdexcept>

#include "engine/content/FieldReader.h"
#include "engine/content/Shader.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void RawImage::SetTexture(Texture2D* texture) {
  // The texture reaches the mesh only through OnPopulateMesh, so a real change must dirty the
  // vertices.
  if (texture == texture_.Get()) return;
  texture_ = AssetRef<Texture2D>(texture);
  SetVerticesDirty();
}

void RawImage::SetUvRect(Rect uv) {
  uvRect_ = uv;
  SetVerticesDirty();
}

void RawImage::SetNativeSize() {
  RectTransform* rect = GetRectTransform();
  const Texture2D* t = texture_.Get();
  if (rect == nullptr || t == nullptr) return;
  // With both anchors equal, the size delta is the full size: a 256-pixel width with a UV width of
  // 0.5 gives 128.
  rect->SetAnchorMax(rect->AnchorMin());
  rect->SetSizeDelta({static_cast<float>(t->Width()) * uvRect_.width,
                      static_cast<float>(t->Height()) * uvRect_.height});
}

void RawImage::SetYuvPlanes(Texture2D* y, Texture2D* u, Texture2D* v) {
  const auto isPlane = [](const Texture2D* t) {
    return t != nullptr && t->PixelFormat() == Texture2D::Format::R8;
  };
  // All checks come before the material is touched, so a throw leaves the image as it was.
  if (!isPlane(y) || !isPlane(u) || !isPlane(v))
    throw std::invalid_argument("SetYuvPlanes needs three one-channel (R8) textures");
  // Rounds up for odd sizes: a luma width of 5 needs chroma planes 3 wide.
  const int cw = (y->Width() + 1) / 2;
  const int ch = (y->Height() + 1) / 2;
  if (u->Width() != cw || u->Height() != ch || v->Width() != cw || v->Height() != ch) {
    throw std::invalid_argument("SetYuvPlanes: the U and V planes must be half the Y plane's size");
  }
  Material* material = GetMaterial();
  if (material == nullptr || material->ShaderName() != "Unlit/Unlit_YUV") {
    material = Asset::Create<Material>(Shader::Find("Unlit/Unlit_YUV"));
    SetMaterial(material);
  }
  material->SetTexture("_YTex", y);
  material->SetTexture("_UTex", u);
  material->SetTexture("_VTex", v);
  SetVerticesDirty();
}

void RawImage::OnPopulateMesh(Mesh& mesh, Rect rect) {
  mesh.SetTexture(texture_.Get());
  mesh.AddRect(rect, uvRect_, Color32::From(GetColor()));
}

void RawImage::DescribeFields(Fields<RawImage>& f) {
  f.Include<Graphic>()
      .Add("texture", &RawImage::GetTexture, &RawImage::SetTexture)
      .Add("uvRect", &RawImage::UvRect, &RawImage::SetUvRect);
}

}  // namespace engine
