#include "engine/ui/Image.h"

#include "engine/content/FieldReader.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void Image::RegisterType() {
  TypeRegistry::RegisterFields<Image>(&Image::LoadFields);
}

void Image::LoadFields(Image& image, const FieldReader& fields) {
  if (fields.Has("sprite")) image.SetSprite(fields.AssetRefOf<Sprite>("sprite", "Sprite"));
  image.SetColor(fields.ColorValue("color", Color::White()));
}

}  // namespace engine
