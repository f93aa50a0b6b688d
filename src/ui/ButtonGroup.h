#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/ui/Button.h"
#include "lua/Callback.h"

namespace Orvo {

// A group of buttons of which one is chosen: the chosen button is made non-interactable (it
// cannot be clicked again and shows the disabled look) and the script hears its scene object's
// name. Main thread only.
class ButtonGroup : public engine::Behaviour {
 public:
  Callback<std::string> forLuaEvent;
  std::vector<engine::Ref<engine::Button>> buttons;
  engine::Ref<engine::Button> curBton;

  // Stores the callback and adds to every button of `buttons` a click handler that chooses it.
  // Each call adds the handlers again (a click then chooses twice).
  void RegisterEvent(Callback<std::string> callback);
  // Clears the callback and removes every click handler of every button of `buttons`, those
  // that others added included.
  void RemoveEvent();
  // Chooses the first button whose scene object is named `btonName`; no match does nothing.
  void SetChooseBton(std::string_view btonName);
  // The chosen button's name; nullopt when none is chosen (or it is gone).
  std::optional<std::string> GetChooseBton() const;
  // Makes the previously chosen button interactable again, `button` non-interactable, and
  // calls the callback with its name.
  void Choose(engine::Button& button);

  static void DescribeFields(engine::Fields<ButtonGroup>& fields);

 protected:
  void OnDestroy() override { forLuaEvent.Reset(); }
};

}  // namespace Orvo
