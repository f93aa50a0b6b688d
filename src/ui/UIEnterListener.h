#pragma once
#include <string>

#include "engine/events/EventHandlers.h"
#include "engine/object/Fields.h"
#include "ui/PointerListener.h"

namespace Orvo {

// Calls (id, "Enter") when the pointer comes over the object and (id, "Exit") when it leaves.
class UIEnterListener : public PointerListener<std::string>,
                        public engine::PointerEnterHandler,
                        public engine::PointerExitHandler {
 public:
  void OnPointerEnter(engine::PointerEventData& data) override;
  void OnPointerExit(engine::PointerEventData& data) override;
  static void DescribeFields(engine::Fields<UIEnterListener>& fields);
};

}  // namespace Orvo
