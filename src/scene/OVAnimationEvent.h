#pragma once
#include <string>

#include "engine/animation/Animation.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "lua/Callback.h"

namespace Orvo {

// Forwards the animation events of its object that name "onAnimationEvent" to a script
// callback, with the event's string and the component's object. Main thread.
class OVAnimationEvent : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  Callback<std::string, engine::GameObject*> forLuaEvent;

  // Keeps the callback, replacing an earlier one.
  void RegisterEvent(Callback<std::string, engine::GameObject*> callback);
  // Calls the callback, if one is registered, with (eventName, this object).
  void onAnimationEvent(const std::string& eventName);
  void ReceiveAnimationEvent(const engine::AnimationEvent& event) override;
};

// An attribute for the editor's property display; it has no members and no behaviour.
class OVAttribute {};

}  // namespace Orvo
