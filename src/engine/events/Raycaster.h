#pragma once
#include <vector>

#include "engine/events/PointerEventData.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"

namespace engine {

// A source of pointer targets. While live it is known to the event system, which asks every
// live raycaster for its targets under a screen point and orders them all front to back.
class Raycaster : public Behaviour {
 public:
  // Appends the targets under the screen point (pixels, origin bottom-left). Must not clear
  // `results`.
  virtual void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) = 0;

 protected:
  Raycaster() = default;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
