#include "ui/UIDragListener.h"

#include "engine/events/PointerEventData.h"

namespace Orvo {

void UIDragListener::OnBeginDrag(engine::PointerEventData& data) {
  Raise("BeginDrag", data.position);
}

// The event system's delta is the movement since this pointer's previous event, which for a
// pressed pointer past the drag threshold is the previous drag event.
void UIDragListener::OnDrag(engine::PointerEventData& data) {
  Raise("Draging", data.delta);
}

void UIDragListener::OnEndDrag(engine::PointerEventData& data) {
  Raise("EndDrag", data.position);
}

void UIDragListener::DescribeFields(engine::Fields<UIDragListener>& fields) {
  fields.Add("id", &UIDragListener::id);
}

}  // namespace Orvo
