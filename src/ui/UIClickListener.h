/*
 * Joins the listener base, which supplies Raise and `id`, with the engine's click interface,
 * through which the clicks arrive.
 */
#pragma once
#include "engine/events/EventHandlers.h"
#include "engine/object/Fields.h"
#include "ui/PointerListener.h"

namespace Orvo {

// Calls (id) on every click.
class UIClickListener : public PointerListener<>, public engine::PointerClickHandler {
 public:
  void OnPointerClick(engine::PointerEventData& data) override;
  static void DescribeFields(engine::Fields<UIClickListener>& fields);
};

}  // namespace Orvo
