#include "ui/UIDoubleClickListener.h"

#include "engine/player/Time.h"

namespace Orvo {

void UIDoubleClickListener::OnPointerClick(engine::PointerEventData& /*data*/) {
  const auto now = static_cast<float>(engine::Time::RealtimeSinceStartup());
  // Up to 0.01 counts as "no first click", so a click in the very first moments after start
  // still begins a pair.
  if (lastClickTime <= 0.01f || now - lastClickTime >= interval) {
    lastClickTime = now;
    return;
  }
  lastClickTime = 0;
  Raise();
}

void UIDoubleClickListener::DescribeFields(engine::Fields<UIDoubleClickListener>& fields) {
  fields.Add("interval", &UIDoubleClickListener::interval)
      .Add("lastClickTime", &UIDoubleClickListener::lastClickTime)
      .Add("id", &UIDoubleClickListener::id);
}

}  // namespace Orvo
