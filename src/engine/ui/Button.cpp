#include "engine/ui/Button.h"

#include "engine/content/FieldReader.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& data) {
  if (data.button != PointerButton::Left || !IsActiveAndEnabled() || !IsInteractable()) return;
  Invoke();
}

void Button::OnSubmit(PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  Invoke();
  // A submitted button flashes its pressed look.
  SetPressedFromSubmit();
}

void Button::RegisterType() {
  TypeRegistry::RegisterFields<Button>(&Selectable::LoadSelectableFields);
}

}  // namespace engine
