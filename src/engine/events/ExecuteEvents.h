#pragma once
#include "engine/events/EventHandlers.h"

namespace engine {

class Component;
class GameObject;
struct PointerEventData;

// Delivery of one event kind to scene objects. A component takes part while its object is
// active in the hierarchy and (for a behaviour) it is enabled. Handlers may destroy objects,
// their own included, and deliver further events; an exception that escapes a handler is
// reported through the Player and delivery goes on with the next handler. Main thread only;
// nothing here allocates unless an object carries more than 16 handlers of one kind.
class ExecuteEvents {
 public:
  // Calls the handler of `kind` on every taking part component of `target` (not of its
  // parents), in component order. True when at least one handler was called. Null: false.
  static bool Execute(GameObject* target, EventKind kind, PointerEventData& data);
  // Execute on the first object, from `root` up through its parents, that has a handler of
  // `kind`; returns that object, or null when none has one (or a handler destroyed it).
  static GameObject* ExecuteHierarchy(GameObject* root, EventKind kind, PointerEventData& data);
  // The object ExecuteHierarchy would deliver to, without delivering.
  static GameObject* GetEventHandler(GameObject* root, EventKind kind);
  static bool CanHandle(const GameObject& object, EventKind kind);
  // Whether the component implements the handler of `kind` and takes part now.
  static bool Handles(const Component& component, EventKind kind);
};

}  // namespace engine
