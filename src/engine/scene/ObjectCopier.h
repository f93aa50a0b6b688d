#pragma once
#include <unordered_map>
#include <vector>

#include "engine/object/Fields.h"
#include "engine/object/Ref.h"

namespace engine {

class Component;
class GameObject;
class Object;
class Transform;

// Builds a live copy of an object tree: the same names, active flags, transforms (rect values
// exactly), behaviours' enabled flags and every registered component with its authored fields,
// references into the tree pointing into the copy. Components of unregistered types are not
// copied (nothing could make them by name). The copy is built inactive and complete before
// anything in it wakes. One copier makes one copy; SceneSystem::Instantiate is the entry point.
class ObjectCopier final : public CopyMap {
 public:
  // With a parent, worldPositionStays keeps the original's world placement, otherwise its local
  // values become the copy's under the parent. Without a parent the copy is a root of the active
  // scene where the original is in the world. Throws what a field's setter throws; a half-built
  // copy is destroyed.
  GameObject* Copy(const GameObject& original, Transform* parent, bool worldPositionStays);

  GameObject* Map(GameObject* object) const override;
  Component* Map(Component* component) const override;

 private:
  GameObject* Build(const GameObject& original, Transform* parent);
  void ApplyFields() const;
  void Place(const GameObject& original, GameObject& copy, Transform* parent,
             bool worldPositionStays) const;

  struct Pending {
    const Component* from;
    Component* to;
    const FieldSet* fields;
  };
  std::unordered_map<const Object*, Object*> copies_;
  Ref<GameObject> top_;
  std::vector<Pending> pending_;
};

}  // namespace engine
