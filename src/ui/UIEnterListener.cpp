/*
 * Turns the engine's pointer enter and exit events into named notifications; the event data itself
 * is not used.
 */
#include "ui/UIEnterListener.h"

namespace Orvo {

void UIEnterListener::OnPointerEnter(engine::PointerEventData& /*data*/) {
  Raise("Enter");
}

void UIEnterListener::OnPointerExit(engine::PointerEventData& /*data*/) {
  Raise("Exit");
}

void UIEnterListener::DescribeFields(engine::Fields<UIEnterListener>& fields) {
  fields.Add("id", &UIEnterListener::id);
}

}  // namespace Orvo
