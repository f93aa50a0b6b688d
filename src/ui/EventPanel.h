#pragma once
#include "engine/ui/Graphic.h"

namespace Orvo {

// A graphic that draws nothing yet is a pointer target: the clear block panel, which swallows
// the pointer over what lies behind a window without dimming it. Its mesh is emptied on every
// rebuild.
class EventPanel final : public engine::Graphic {
 public:
  static void DescribeFields(engine::Fields<EventPanel>& fields);

 protected:
  void OnPopulateMesh(engine::Mesh& mesh, engine::Rect rect) override;
};

}  // namespace Orvo
