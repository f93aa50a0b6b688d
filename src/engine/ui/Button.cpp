/*
 * Turns a left click or a submit into one run of the click listeners, provided the button is
 * active, enabled and interactable at that moment.
 */
#include "engine/ui/Button.h"

#include "engine/events/PointerEventData.h"
#include "engine/object/Fields.h"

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

void Button::DescribeFields(Fields<Button>& f) {
  // Only the Selectable fields are described; click listeners are not.
  f.Include<Selectable>();
}

}  // namespace engine
