#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace Orvo {

// Placed on an effect object inside a window template: remembers whether the object was active
// as authored (at the first call of either operation), so that a hidden window can switch its
// effects off and a re-shown one bring back exactly those that were on. Main thread only.
class OVEffect : public engine::Behaviour {
 public:
  bool defaultActive = true;
  bool hasInitDefaultActive = false;

  // The first time only: records the object's own active flag.
  void initDefaultActive();
  // Records (if not yet), then deactivates the object.
  void ActiveFalse();
  // Records (if not yet), then sets the object active as recorded.
  void ActiveDefault();

  static void DescribeFields(engine::Fields<OVEffect>& fields);
};

}  // namespace Orvo
