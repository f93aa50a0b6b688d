#pragma once
#include "engine/events/EventHandlers.h"
#include "engine/object/Fields.h"
#include "ui/PointerListener.h"

namespace Orvo {

// A debounced click: calls (id) once per burst of clicks (each less than `interval` seconds
// after the previous one), at the first frame at least `interval` after the burst's last
// click. A click that comes after the interval has passed but before a frame noticed it ends
// the burst and is itself dropped. Times are the engine's real time since start.
class UIMultiClickListener : public PointerListener<>, public engine::PointerClickHandler {
 public:
  float interval = 0.3f;
  bool isStartClick = false;  // a burst is running
  float lastClickTime = 0;    // real time of the burst's last click

  void OnPointerClick(engine::PointerEventData& data) override;
  static void DescribeFields(engine::Fields<UIMultiClickListener>& fields);

 protected:
  void Update() override;

 private:
  void EndBurst();
};

}  // namespace Orvo
