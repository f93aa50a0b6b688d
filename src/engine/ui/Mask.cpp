/*
 * Stores whether the mask's own graphic is drawn and bumps the change stamp on each set, even an
 * equal one.
 */
#include "engine/ui/Mask.h"

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void Mask::SetShowMaskGraphic(bool show) {
  showMaskGraphic_ = show;
  ChangeStamp::Bump();
}

void Mask::DescribeFields(Fields<Mask>& f) {
  f.Add("showMaskGraphic", &Mask::ShowMaskGraphic, &Mask::SetShowMaskGraphic);
}

}  // namespace engine
