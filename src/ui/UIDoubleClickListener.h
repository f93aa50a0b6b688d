#pragma once
#include "engine/events/EventHandlers.h"
#include "engine/object/Fields.h"
#include "ui/PointerListener.h"

namespace Orvo {

// Calls (id) on the second of two clicks less than `interval` seconds apart; a later second
// click becomes a new first click. Times are the engine's real time since start (neither the
// time scale nor a pause affects them).
class UIDoubleClickListener : public PointerListener<>, public engine::PointerClickHandler {
 public:
  float interval = 0.5f;
  // Real time of the pending first click; 0 (anything up to 0.01) when none is pending.
  float lastClickTime = 0;

  void OnPointerClick(engine::PointerEventData& data) override;
  static void DescribeFields(engine::Fields<UIDoubleClickListener>& fields);
};

}  // namespace Orvo
