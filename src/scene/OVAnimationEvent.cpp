/*
 * Hands animation events to a script: ReceiveAnimationEvent filters by function name, and events
 * with another name are dropped silently.
 */
#include "scene/OVAnimationEvent.h"

namespace Orvo {

void OVAnimationEvent::RegisterEvent(Callback<std::string, engine::GameObject*> callback) {
  forLuaEvent = std::move(callback);
}

void OVAnimationEvent::onAnimationEvent(const std::string& eventName) {
  if (forLuaEvent) forLuaEvent(eventName, GetGameObject());
}

void OVAnimationEvent::ReceiveAnimationEvent(const engine::AnimationEvent& event) {
  if (event.functionName == "onAnimationEvent") onAnimationEvent(event.stringParameter);
}

}  // namespace Orvo
