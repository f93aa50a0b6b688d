/*
 * Sends press and release through one callback, told apart only by the strings "Down" and "Up",
 * which scripts compare against.
 */
#include "ui/UIDownListener.h"

namespace Orvo {

void UIDownListener::OnPointerDown(engine::PointerEventData& /*data*/) {
  Raise("Down");
}

void UIDownListener::OnPointerUp(engine::PointerEventData& /*data*/) {
  Raise("Up");
}

void UIDownListener::DescribeFields(engine::Fields<UIDownListener>& fields) {
  fields.Add("id", &UIDownListener::id);
}

}  // namespace Orvo
