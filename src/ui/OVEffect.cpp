/*
 * Switches an object off and back to its first recorded active state. Both operations record
 * before they call SetActive, since recording afterwards would capture the changed flag.
 */
#include "ui/OVEffect.h"

#include "engine/object/GameObject.h"

namespace Orvo {

void OVEffect::initDefaultActive() {
  if (hasInitDefaultActive) return;
  defaultActive = GetGameObject()->ActiveSelf();
  hasInitDefaultActive = true;
}

void OVEffect::ActiveFalse() {
  initDefaultActive();
  GetGameObject()->SetActive(false);
}

void OVEffect::ActiveDefault() {
  initDefaultActive();
  GetGameObject()->SetActive(defaultActive);
}

void OVEffect::DescribeFields(engine::Fields<OVEffect>& fields) {
  fields.Add("defaultActive", &OVEffect::defaultActive)
      .Add("hasInitDefaultActive", &OVEffect::hasInitDefaultActive);
}

}  // namespace Orvo
