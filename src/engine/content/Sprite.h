#pragma once
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/Texture2D.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"

namespace engine {

// A rectangle of a texture with a pivot, as images and widgets draw it. Holds its texture.
class Sprite final : public Asset {
 public:
  // The whole texture, pivot at the centre, 100 pixels per unit.
  explicit Sprite(Texture2D& texture);
  Sprite(Texture2D& texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

  Texture2D* GetTexture() const { return texture_.Get(); }
  Rect GetRect() const { return rect_; }
  Vector2 Pivot() const { return pivot_; }
  float PixelsPerUnit() const { return pixelsPerUnit_; }
  // Pixels kept unstretched at each edge when an image slices the sprite: x left, y bottom,
  // z right, w top. Negative values, or borders wider than the sprite, are refused
  // (AssetError).
  Vector4 Border() const { return border_; }
  void SetBorder(Vector4 border);
  void SetPixelsPerUnit(float pixelsPerUnit);

  std::string TypeName() const override { return "Sprite"; }
  // The texture takes the new pixels, and the sprite the new rectangle and pivot.
  bool ReloadFrom(Asset& fresh) override;

 private:
  AssetRef<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  Vector4 border_;
};

}  // namespace engine
