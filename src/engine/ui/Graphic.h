#pragma once
#include <cstdint>

#include "engine/content/Asset.h"
#include "engine/content/Material.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;
class Canvas;
class RectTransform;
class Texture2D;

// Base of everything a canvas draws. A graphic keeps the mesh it built for its rectangle and
// builds it again only when it is marked dirty or its rectangle has changed. Subclasses fill
// the mesh in OnPopulateMesh; a subclass that adds nothing still takes the pointer when it is a
// raycast target (an invisible hit area). Only a graphic on an object with a RectTransform
// below a live canvas is drawn.
class Graphic : public Behaviour {
 public:
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  // The assigned material, or null: the default UI material.
  Material* GetMaterial() const { return material_.Get(); }
  void SetMaterial(Material* material);
  bool RaycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool value) { raycastTarget_ = value; }

  RectTransform* GetRectTransform() const;
  // The nearest live canvas at or above the graphic, or null (then nothing draws it).
  Canvas* GetCanvas() const;

  // Marks what must be built again before the next frame is drawn.
  void SetVerticesDirty();
  void SetMaterialDirty();
  void SetLayoutDirty();
  void SetAllDirty();
  bool IsVerticesDirty() const { return verticesDirty_; }
  bool IsMaterialDirty() const { return materialDirty_; }
  bool IsLayoutDirty() const { return layoutDirty_; }

  // The pointer tests. Raycast: canvas groups above it let the pointer in and the screen point
  // passes every clip area above it. IsHitAt: the full test the event system makes of one
  // graphic: live, a raycast target, the point inside its rectangle as its canvas's event
  // camera sees it, and Raycast.
  bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;
  bool IsHitAt(Vector2 screenPoint) const;

  // The place of the graphic in its root canvas's drawing order at the last frame drawn (0 is
  // drawn first); -1 when it was not drawn.
  int Depth() const { return depth_; }

  // The mesh for the current rectangle, rebuilt when dirty (the renderer calls this).
  const Mesh& UpdateMesh();
  // The material draws with: an assigned one, or null for the default.
  Material* MaterialForRendering() const { return material_.Get(); }

  // Engine internals: the renderer records the drawing order here.
  void SetDepth(int depth) { depth_ = depth; }

  static void DescribeFields(Fields<Graphic>& f);

 protected:
  Graphic() = default;
  // Fills the mesh for the rectangle (local space of the rect transform). The default adds
  // nothing.
  virtual void OnPopulateMesh(Mesh& mesh, Rect rect);
  void OnEnable() override;
  void OnDisable() override;

 private:
  Color color_ = Color::White();
  AssetRef<Material> material_;
  bool raycastTarget_ = true;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  bool layoutDirty_ = true;
  int depth_ = -1;
  Mesh mesh_;
  Rect meshRect_;
  uint64_t meshMaterialVersion_ = 0;
};

// A graphic that draws nothing: an invisible area that still takes the pointer.
class EmptyGraphic final : public Graphic {
 public:
  static void DescribeFields(Fields<EmptyGraphic>& f);
};

}  // namespace engine
