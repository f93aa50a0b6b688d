#pragma once
#include <string>

#include "engine/events/EventHandlers.h"
#include "engine/math/Vector2.h"
#include "engine/object/Fields.h"
#include "ui/PointerListener.h"

namespace Orvo {

// Calls (id, "BeginDrag", position), then (id, "Draging", delta) for every movement, then
// (id, "EndDrag", position). Positions are screen pixels; a delta is the pointer's movement in
// pixels since the previous drag event.
class UIDragListener : public PointerListener<std::string, engine::Vector2>,
                       public engine::BeginDragHandler,
                       public engine::DragHandler,
                       public engine::EndDragHandler {
 public:
  void OnBeginDrag(engine::PointerEventData& data) override;
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  static void DescribeFields(engine::Fields<UIDragListener>& fields);
};

}  // namespace Orvo
