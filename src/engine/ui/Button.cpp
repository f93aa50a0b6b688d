#include "engine/ui/Button.h"

#include <exception>

#include "engine/content/FieldReader.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"

namespace engine {

int Button::AddListener(Listener listener) {
  const int id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

bool Button::RemoveListener(int id) {
  return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
}

void Button::RemoveAllListeners() {
  listeners_.clear();
}

void Button::Invoke() {
  // The listeners of this click, whatever they change: a copy.
  const std::vector<Entry> listeners = listeners_;
  for (const Entry& e : listeners) {
    if (!e.listener) continue;
    try {
      e.listener();
    } catch (const std::exception& error) {
      if (Player* player = Player::Current())
        player->ReportException("button click listener", error);
    }
  }
}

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
