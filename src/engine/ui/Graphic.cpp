/*
 * Keeps a graphic's mesh up to date and decides whether a screen point hits it. Setters mark flags
 * and bump the ChangeStamp; the mesh is built later, when UpdateMesh finds a reason and calls
 * OnPopulateMesh of the subclass. Hit tests go from the graphic's own state and rectangle to the
 * canvas groups and clip areas around it, seen through the root canvas's camera.
 */
#include "engine/ui/Graphic.h"

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipArea.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

void Graphic::SetColor(Color color) {
  // An unchanged colour costs neither a rebuild nor a new change stamp.
  if (color == color_) return;
  color_ = color;
  SetVerticesDirty();
}

void Graphic::SetMaterial(Material* material) {
  if (material == material_.Get()) return;
  material_ = AssetRef<Material>(material);
  SetMaterialDirty();
}

RectTransform* Graphic::GetRectTransform() const {
  return GetGameObject()->GetRectTransform();
}

Canvas* Graphic::GetCanvas() const {
  return Canvas::Of(*GetTransform());
}

void Graphic::SetVerticesDirty() {
  verticesDirty_ = true;
  ChangeStamp::Bump();
}
void Graphic::SetMaterialDirty() {
  materialDirty_ = true;
  verticesDirty_ = true;  // passes shape the geometry (the highlight cuts its hole)
  ChangeStamp::Bump();
}
void Graphic::SetLayoutDirty() {
  layoutDirty_ = true;
  ChangeStamp::Bump();
}
void Graphic::SetAllDirty() {
  SetLayoutDirty();
  // This also marks the vertices, so the two calls set all three flags.
  SetMaterialDirty();
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
  // The graphic's own rectangle is not tested here; IsHitAt does that before calling.
  if (!CanvasGroup::BlocksRaycastsAt(*GetTransform())) return false;
  // The graphic's own clip area (a mask's image) clips it as well as its children.
  for (Component* c : GetGameObject()->Components()) {
    const auto* clip = dynamic_cast<const ClipArea*>(c);
    if (clip != nullptr && clip->IsActiveAndEnabled() &&
        !clip->IsPointInside(screenPoint, eventCamera)) {
      return false;
    }
  }
  return ClipArea::PointPassesClipsAbove(*GetTransform(), screenPoint, eventCamera);
}

bool Graphic::IsHitAt(Vector2 screenPoint) const {
  if (!IsActiveAndEnabled() || !raycastTarget_) return false;
  const Canvas* canvas = GetCanvas();
  const RectTransform* rect = GetRectTransform();
  if (canvas == nullptr || rect == nullptr) return false;
  // A nested canvas draws as part of its root, so the root's camera is the one that counts.
  const Camera* camera = canvas->RootCanvas()->EventCamera();
  return RectTransformUtility::RectangleContainsScreenPoint(*rect, screenPoint, camera) &&
         Raycast(screenPoint, camera);
}

const Mesh& Graphic::UpdateMesh() {
  const RectTransform* rect = GetRectTransform();
  const Rect r = rect != nullptr ? rect->GetRect() : Rect{};
  const Material* material = material_.Get();
  const uint64_t materialVersion = material != nullptr ? material->Version() : 0;
  // The version catches edits inside the assigned material, which do not pass through SetMaterial;
  // 0 stands for no material. The material flag needs no test because SetMaterialDirty sets the
  // vertices flag too.
  if (verticesDirty_ || !(r == meshRect_) || materialVersion != meshMaterialVersion_) {
    // OnPopulateMesh adds to the mesh, so the old geometry must go first. An override that returns
    // early leaves the graphic with an empty mesh.
    mesh_.Clear();
    OnPopulateMesh(mesh_, r);
    meshRect_ = r;
    meshMaterialVersion_ = materialVersion;
    // Cleared after the build, so a dirty mark set from inside OnPopulateMesh does not survive.
    verticesDirty_ = false;
    materialDirty_ = false;
    layoutDirty_ = false;
  }
  return mesh_;
}

void Graphic::OnPopulateMesh(Mesh& /*mesh*/, Rect /*rect*/) {}

void Graphic::OnEnable() {
  SetAllDirty();
}

void Graphic::OnDisable() {
  // A disabled graphic is no longer drawn, so its last place in the drawing order must not linger.
  depth_ = -1;
  ChangeStamp::Bump();
}

void Graphic::DescribeFields(Fields<Graphic>& f) {
  f.Add("color", &Graphic::GetColor, &Graphic::SetColor)
      .Add("raycastTarget", &Graphic::RaycastTarget, &Graphic::SetRaycastTarget)
      .Add("material", &Graphic::GetMaterial, &Graphic::SetMaterial);
}

void EmptyGraphic::DescribeFields(Fields<EmptyGraphic>& f) {
  f.Include<Graphic>();
}

}  // namespace engine
