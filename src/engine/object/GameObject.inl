#pragma once
#include <functional>

#include "engine/object/Behaviour.h"
#include "engine/object/ObjectDB.h"
#include "engine/object/Transform.h"

namespace engine {

template <class T>
T* GameObject::CreateComponent() {
  static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
  static_assert(!std::is_base_of_v<Transform, T>, "an object's transform is made with the object");
  T* component = ObjectDB::Current()->Create<T>();
  // The Player's passes skip the per-frame hooks a type does not have.
  if constexpr (std::is_base_of_v<Behaviour, T>) component->SetFrameHooks(OverridesFrameHooks<T>());
  return component;
}

template <class F>
bool GameObject::CollectInChildren(bool includeInactive, F&& visit) const {
  // Objects and components whose destruction is pending are already gone for lookups.
  if (IsDestroyRequested() || (!includeInactive && !activeInHierarchy_)) return false;
  for (Component* c : components_) {
    if (!c->IsDestroyRequested() && visit(c)) return true;
  }
  for (Transform* child : transform_->Children()) {
    if (child->GetGameObject()->CollectInChildren(includeInactive, visit)) return true;
  }
  return false;
}

template <class F>
void GameObject::ForEachActiveComponent(F&& visit) {
  ForEachActiveComponentImpl(std::function<bool(Component*)>(std::forward<F>(visit)));
}

}  // namespace engine
