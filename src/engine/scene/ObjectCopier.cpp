#include "engine/scene/ObjectCopier.h"

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {
namespace {

void CopyLocalValues(const Transform& from, Transform& to, const CopyMap& map) {
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  to.SetLocalPosition(from.LocalPosition());
  const auto* rectFrom = dynamic_cast<const RectTransform*>(&from);
  if (rectFrom == nullptr) return;
  // The rect values themselves, not the position they give under the original's parent.
  RectTransform::RectFields().Copy(static_cast<const Component*>(rectFrom),
                                   static_cast<Component*>(&to), map);
}

}  // namespace

GameObject* ObjectCopier::Copy(const GameObject& original, Transform* parent,
                               bool worldPositionStays) {
  GameObject* copy = nullptr;
  try {
    copy = Build(original, nullptr);
    ApplyFields();
    Place(original, *copy, parent, worldPositionStays);
  } catch (...) {
    // Whatever was made hangs below the top, which is made first.
    if (GameObject* top = top_.Get()) Object::DestroyImmediate(top);
    throw;
  }
  copy->SetActive(original.ActiveSelf());
  return copy;
}

// Every object and component first, fields once the whole tree exists. The top is built as a
// root, so copying an object under itself cannot meet its own copy.
GameObject* ObjectCopier::Build(const GameObject& original, Transform* parent) {
  const Transform* from = original.GetTransform();
  const bool rect = original.GetRectTransform() != nullptr;
  GameObject* copy = GameObject::Create(
      original.Name(), rect ? GameObject::TransformKind::Rect : GameObject::TransformKind::Plain);
  if (parent == nullptr) top_ = copy;
  copy->SetActive(parent == nullptr ? false : original.ActiveSelf());
  if (parent != nullptr) copy->GetTransform()->SetParent(parent, false);
  copies_.emplace(&original, copy);
  copies_.emplace(from, copy->GetTransform());
  for (Component* component : original.Components()) {
    if (component == from || component->IsDestroyRequested()) continue;
    const TypeRegistry::Type* type = TypeRegistry::Find(typeid(*component));
    if (type == nullptr) continue;
    Component* made = type->add(*copy);
    copies_.emplace(component, made);
    pending_.push_back({component, made, &type->fields});
  }
  CopyLocalValues(*from, *copy->GetTransform(), *this);
  for (const Transform* child : from->Children()) {
    if (!child->GetGameObject()->IsDestroyRequested())
      Build(*child->GetGameObject(), copy->GetTransform());
  }
  return copy;
}

void ObjectCopier::ApplyFields() const {
  for (const Pending& p : pending_) {
    p.fields->Copy(p.from, p.to, *this);
    const auto* behaviour = dynamic_cast<const Behaviour*>(p.from);
    if (behaviour != nullptr) static_cast<Behaviour*>(p.to)->SetEnabled(behaviour->Enabled());
  }
}

void ObjectCopier::Place(const GameObject& original, GameObject& copy, Transform* parent,
                         bool worldPositionStays) const {
  const Transform* from = original.GetTransform();
  Transform* to = copy.GetTransform();
  if (parent != nullptr && !worldPositionStays) {
    to->SetParent(parent, false);
    return;
  }
  // A root at the original's world placement; a parent then keeps it.
  to->SetPosition(from->Position());
  to->SetRotation(from->Rotation());
  if (parent != nullptr) {
    to->SetLocalScale(from->LossyScale());
    to->SetParent(parent, true);
  }
}

GameObject* ObjectCopier::Map(GameObject* object) const {
  const auto it = copies_.find(object);
  return it == copies_.end() ? object : static_cast<GameObject*>(it->second);
}

Component* ObjectCopier::Map(Component* component) const {
  if (component == nullptr) return nullptr;
  const auto it = copies_.find(component);
  if (it != copies_.end()) return static_cast<Component*>(it->second);
  // A component of the tree that the copy lacks is no reference into the original either.
  GameObject* owner = component->GetGameObject();
  return copies_.contains(owner) ? nullptr : component;
}

}  // namespace engine
