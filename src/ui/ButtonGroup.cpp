/*
 * Keeps one button of a group chosen and tells a script about it. Clicks and SetChooseBton both
 * end in Choose, which swaps the interactable state between the old and the new button before it
 * calls back. The click handlers read the group's callback at click time, so replacing it also
 * affects handlers already added.
 */
#include "ui/ButtonGroup.h"

#include <utility>

#include "engine/object/GameObject.h"

namespace Orvo {

void ButtonGroup::RegisterEvent(Callback<std::string> callback) {
  forLuaEvent = std::move(callback);
  for (const engine::Ref<engine::Button>& b : buttons) {
    if (b.IsNull()) continue;
    // Both ends are held weakly: a handler outliving the group or its button does nothing.
    b->AddListener([group = engine::Ref<ButtonGroup>(this), button = b] {
      if (!group.IsNull() && !button.IsNull()) group->Choose(*button);
    });
  }
}

void ButtonGroup::RemoveEvent() {
  forLuaEvent.Reset();
  for (const engine::Ref<engine::Button>& b : buttons) {
    if (!b.IsNull()) b->RemoveAllListeners();
  }
}

void ButtonGroup::Choose(engine::Button& button) {
  // The old button is enabled first, so choosing the current one again still leaves it
  // non-interactable.
  if (!curBton.IsNull()) curBton->SetInteractable(true);
  curBton = engine::Ref<engine::Button>(&button);
  button.SetInteractable(false);
  // The choice stands even without a callback.
  if (!forLuaEvent) return;
  const Callback<std::string> callback = forLuaEvent;  // the script may replace it meanwhile
  callback(button.GetGameObject()->Name());
}

void ButtonGroup::SetChooseBton(std::string_view btonName) {
  for (const engine::Ref<engine::Button>& b : buttons) {
    if (!b.IsNull() && b->GetGameObject()->Name() == btonName) {
      Choose(*b);
      return;
    }
  }
}

std::optional<std::string> ButtonGroup::GetChooseBton() const {
  if (curBton.IsNull()) return std::nullopt;
  return curBton->GetGameObject()->Name();
}

void ButtonGroup::DescribeFields(engine::Fields<ButtonGroup>& fields) {
  fields.Add("buttons", &ButtonGroup::buttons).Add("curBton", &ButtonGroup::curBton);
}

}  // namespace Orvo
