#pragma once
#include "engine/content/Asset.h"
#include "engine/content/Sprite.h"
#include "engine/math/Color.h"
#include "engine/object/Fields.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A graphic drawn from a sprite, tinted by its colour; without a sprite, a rectangle of its
// colour. It holds its sprite, so the sprite stays loaded while the image lives.
//   Simple: the sprite stretched over the rectangle (or fitted into it, keeping its aspect).
//   Sliced: the sprite's border kept at its size, the middle stretched (nine parts).
//   Tiled: the sprite repeated at its size from the bottom-left corner.
//   Filled: part of the sprite, by fillAmount (0..1): from one edge (horizontal, vertical) or
//           swept around a corner, an edge's middle or the centre (radial 90, 180, 360).
// Authored fields: "sprite", "color", "material", "raycastTarget", "type" (0..3 as below),
// "fillMethod" (0..4), "fillOrigin", "fillAmount", "fillClockwise", "fillCenter",
// "preserveAspect".
class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod {
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4
  };

  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite);
  Color color() const { return GetColor(); }
  Type GetType() const { return type_; }
  void SetType(Type type);
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method);
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial 90: the corner 0 bottom-left,
  // 1 top-left, 2 top-right, 3 bottom-right. Radial 180 and 360: 0 bottom, 1 left, 2 top,
  // 3 right. Taken modulo 4 (modulo 2 for the linear fills).
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin);
  float FillAmount() const { return fillAmount_; }
  // Clamped into 0..1.
  void SetFillAmount(float amount);
  bool FillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool clockwise);
  bool FillCenter() const { return fillCenter_; }
  void SetFillCenter(bool fill);
  bool PreserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool preserve);
  // Sizes the rect transform to the sprite's pixel size at 100 pixels per unit (a sprite of
  // 200 pixels per unit shows at half its pixel size). Nothing without a sprite.
  void SetNativeSize();

  Texture2D* MainTexture() const;

  static void DescribeFields(Fields<Image>& f);

 protected:
  void OnPopulateMesh(Mesh& mesh, Rect rect) override;

 private:
  void Simple(Mesh& mesh, Rect rect, Color32 color) const;
  void Sliced(Mesh& mesh, Rect rect, Color32 color) const;
  void Tiled(Mesh& mesh, Rect rect, Color32 color) const;
  void Filled(Mesh& mesh, Rect rect, Color32 color) const;
  Rect OuterUV() const;
  Vector2 SpriteSizeInUnits() const;

  AssetRef<Sprite> sprite_;
  bool hadSprite_ = false;
  bool reportedMissing_ = false;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  float fillAmount_ = 1;
  bool fillClockwise_ = true;
  bool fillCenter_ = true;
  bool preserveAspect_ = false;
};

}  // namespace engine
