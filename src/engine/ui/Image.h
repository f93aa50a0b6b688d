#pragma once
#include "engine/content/Asset.h"
#include "engine/content/Sprite.h"
#include "engine/math/Color.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace engine {

// An image drawn from a sprite, tinted by a colour. It holds its sprite, so the sprite stays
// loaded while the image lives. Authored fields: "sprite" (an asset reference) and "color"
// ([r, g, b, a]).
class Image : public Behaviour {
 public:
  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite) { sprite_ = AssetRef<Sprite>(sprite); }
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }

  static void DescribeFields(Fields<Image>& fields);

 private:
  AssetRef<Sprite> sprite_;
  Color color_ = Color::White();
};

}  // namespace engine
