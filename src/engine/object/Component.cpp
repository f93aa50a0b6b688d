/*
 * Answers owner queries through the owning object, giving null or an empty name when there is
 * none; teardown releases resources while the owner is still reachable.
 */
#include "engine/object/Component.h"

#include "engine/object/GameObject.h"

namespace engine {

Transform* Component::GetTransform() const {
  return gameObject_ ? gameObject_->GetTransform() : nullptr;
}

const std::string& Component::ObjectName() const {
  static const std::string kNone;
  return gameObject_ ? gameObject_->Name() : kNone;
}

void Component::Teardown() {
  ReleaseResources();
  if (gameObject_ != nullptr) gameObject_->DetachComponent(this);
  gameObject_ = nullptr;
}

}  // namespace engine
