#include "engine/ui/Mask.h"

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void Mask::SetShowMaskGraphic(bool show) {
  showMaskGraphic_ = show;
  ChangeStamp::Bump();
}

void Mask::RegisterType() {
  TypeRegistry::RegisterFields<Mask>(&Mask::LoadFields);
}

void Mask::LoadFields(Mask& mask, const FieldReader& fields) {
  mask.SetShowMaskGraphic(fields.Bool("showMaskGraphic", true));
}

void RectMask::RegisterType() {
  TypeRegistry::RegisterFields<RectMask>([](RectMask&, const FieldReader&) {});
}

}  // namespace engine
