/*
 * Turns a pointer click into a Raise call; the event's data is not used.
 */
#include "ui/UIClickListener.h"

namespace Orvo {

void UIClickListener::OnPointerClick(engine::PointerEventData& /*data*/) {
  Raise();
}

void UIClickListener::DescribeFields(engine::Fields<UIClickListener>& fields) {
  fields.Add("id", &UIClickListener::id);
}

}  // namespace Orvo
