#pragma once
#include "engine/object/Object.h"

namespace engine {

class GameObject;
class Transform;

// A part of a scene object. Components are created by GameObject::AddComponent and live until
// they or their object are destroyed.
class Component : public Object {
 public:
  GameObject* GetGameObject() const { return gameObject_; }
  Transform* GetTransform() const;

  // The name of the component's object.
  const std::string& ObjectName() const;

 protected:
  explicit Component(ObjectKind kind = ObjectKind::Other) : Object(kind) {}
  void Teardown() override;
  // Gives back what the component holds outside the object graph (a mixer voice, a decoder)
  // when it is destroyed, on its own or with its object: once, after its behaviour's hooks.
  virtual void ReleaseResources() {}

 private:
  friend class GameObject;
  friend class TeardownBatch;
  GameObject* gameObject_ = nullptr;
};

}  // namespace engine
