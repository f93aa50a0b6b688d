#pragma once
#include <string>

#include "engine/events/EventHandlers.h"
#include "engine/object/Fields.h"
#include "ui/PointerListener.h"

namespace Orvo {

// Calls (id, "Down") on press and (id, "Up") on release.
class UIDownListener : public PointerListener<std::string>,
                       public engine::PointerDownHandler,
                       public engine::PointerUpHandler {
 public:
  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;
  static void DescribeFields(engine::Fields<UIDownListener>& fields);
};

}  // namespace Orvo
