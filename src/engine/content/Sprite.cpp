/*
 * Ties a rectangle, pivot and scale to a texture, and refuses values that do not fit with
 * AssetError. The setters check before they write, so a refused value leaves the sprite as it was.
 */
#include "engine/content/Sprite.h"

#include "engine/content/AssetError.h"

namespace engine {

Sprite::Sprite(Texture2D& texture)
    : Sprite(texture,
             Rect(0, 0, static_cast<float>(texture.Width()), static_cast<float>(texture.Height())),
             Vector2(0.5f, 0.5f), 100.0f) {}

Sprite::Sprite(Texture2D& texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(&texture), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {
  // Touching the edge is allowed: in a texture 64 wide, x 32 with width 32 passes and width 33
  // throws.
  if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 ||
      rect.x + rect.width > static_cast<float>(texture.Width()) ||
      rect.y + rect.height > static_cast<float>(texture.Height())) {
    throw AssetError("a sprite's rectangle must lie inside its texture");
  }
  // The negated comparison refuses NaN as well as zero and negative values.
  if (!(pixelsPerUnit > 0)) throw AssetError("a sprite needs a positive pixels-per-unit");
}

bool Sprite::ReloadFrom(Asset& fresh) {
  auto* sprite = dynamic_cast<Sprite*>(&fresh);
  Texture2D* texture = texture_.Get();
  // The texture reload comes last in the chain, so when it or an earlier test fails, the rectangle
  // and pivot keep their values.
  if (sprite == nullptr || texture == nullptr || sprite->GetTexture() == nullptr ||
      !texture->ReloadFrom(*sprite->GetTexture())) {
    return false;
  }
  rect_ = sprite->rect_;
  pivot_ = sprite->pivot_;
  pixelsPerUnit_ = sprite->pixelsPerUnit_;
  return true;
}

}  // namespace engine

namespace engine {

void Sprite::SetBorder(Vector4 border) {
  // Opposite edges are added up: on a sprite 10 wide, left 6 with right 4 passes, and left 6 with
  // right 5 throws.
  if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 ||
      border.x + border.z > rect_.width || border.y + border.w > rect_.height) {
    throw AssetError("sprite '" + Name() + "': its border must be non-negative and fit the sprite");
  }
  border_ = border;
}

void Sprite::SetPixelsPerUnit(float pixelsPerUnit) {
  if (!(pixelsPerUnit > 0)) throw AssetError("a sprite needs a positive pixels-per-unit");
  pixelsPerUnit_ = pixelsPerUnit;
}

}  // namespace engine
