#include "scene/OVLevelEffects.h"

#include "engine/content/FieldReader.h"

namespace Orvo {

void OVLevelEffects::LoadFields(OVLevelEffects& level, const engine::FieldReader& fields) {
  level.effects.clear();
  for (size_t i = 0; i < fields.Count("effects"); ++i) {
    level.effects.emplace_back(fields.ObjectElement("effects", i));
  }
}

}  // namespace Orvo
