/*
 * Clicks only open or extend a burst, while Update checks the clock each frame and closes it
 * through EndBurst, which raises the event. With interval 0.3, clicks at 1.0 s and 1.2 s report
 * once, at the first frame from 1.5 s on.
 */
#include "ui/UIMultiClickListener.h"

#include "engine/player/Time.h"

namespace Orvo {
namespace {

float Now() {
  return static_cast<float>(engine::Time::RealtimeSinceStartup());
}

}  // namespace

void UIMultiClickListener::OnPointerClick(engine::PointerEventData& /*data*/) {
  const float now = Now();
  if (!isStartClick) {
    isStartClick = true;
    lastClickTime = now;
  } else if (now - lastClickTime < interval) {
    lastClickTime = now;
  } else {
    EndBurst();
  }
}

void UIMultiClickListener::Update() {
  if (isStartClick && Now() - lastClickTime >= interval) EndBurst();
}

void UIMultiClickListener::EndBurst() {
  // The flag drops before Raise, so a handler that reads it finds the burst already over.
  isStartClick = false;
  Raise();
  lastClickTime = 0;
}

void UIMultiClickListener::DescribeFields(engine::Fields<UIMultiClickListener>& fields) {
  fields.Add("interval", &UIMultiClickListener::interval)
      .Add("id", &UIMultiClickListener::id)
      .Add("isStartClick", &UIMultiClickListener::isStartClick)
      .Add("lastClickTime", &UIMultiClickListener::lastClickTime);
}

}  // namespace Orvo
