#include "engine/ui/Image.h"

namespace engine {

void Image::DescribeFields(Fields<Image>& fields) {
  fields.Add("sprite", &Image::sprite, &Image::SetSprite)
      .Add("color", &Image::color, &Image::SetColor);
}

}  // namespace engine
