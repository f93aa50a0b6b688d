/*
 * Keeps the event system's set of raycasters in step with which ones are enabled.
 */
#include "engine/events/Raycaster.h"

#include "engine/events/EventSystem.h"

namespace engine {

void Raycaster::OnEnable() {
  EventSystem::Current().AddRaycaster(*this);
}

void Raycaster::OnDisable() {
  if (EventSystem* system = EventSystem::Find()) system->RemoveRaycaster(*this);
}

}  // namespace engine
