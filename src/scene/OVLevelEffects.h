#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace engine {
class FieldReader;
}

namespace Orvo {

// The effect objects of a level, authored as "effects": [{"$ref": path}, ...].
class OVLevelEffects : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::GameObject>> effects;
  static void DescribeFields(engine::Fields<OVLevelEffects>& f) {
    f.Add("effects", &OVLevelEffects::effects);
  }
};

}  // namespace Orvo
