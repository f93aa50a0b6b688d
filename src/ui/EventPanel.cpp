/*
 * Overrides mesh filling to produce no geometry and exposes just the base graphic's fields.
 */
#include "ui/EventPanel.h"

namespace Orvo {

void EventPanel::OnPopulateMesh(engine::Mesh& mesh, engine::Rect /*rect*/) {
  mesh.Clear();
}

void EventPanel::DescribeFields(engine::Fields<EventPanel>& fields) {
  fields.Include<engine::Graphic>();
}

}  // namespace Orvo
