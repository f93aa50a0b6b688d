#pragma once
#include "engine/math/Vector2.h"
#include "engine/ui/ScrollRect.h"

namespace engine {
template <class T>
class Fields;
}

namespace Orvo {

// A scroll rect that takes drags only while its content lies strictly inside a range of
// anchored positions along the scroll axis: `distance.x` is the upper and `distance.y` the lower
// limit. A drag keeps the content inside the range; once it rests exactly on a limit, further
// drag events are ignored until the content leaves it (through the scroll rect's own elastic or
// inertial movement after release, or a script). With the default (0, 0) every drag is ignored.
// Driven by the event system only. Main thread only.
class OVScrollRect : public engine::ScrollRect {
 public:
  engine::Vector2 distance;

  void OnDrag(engine::PointerEventData& data) override;

  static void DescribeFields(engine::Fields<OVScrollRect>& fields);
};

}  // namespace Orvo
