#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"

namespace Orvo {

// Base of every manager: one component of T on its own scene object, kept across scene loads,
// reachable through Instance. The first read of Instance finds an active T in the loaded scenes
// or creates one on a new object named after the class, under the root object "Orvo" (made on
// demand, kept across loads). Init runs inside the component's creation, so it has run when
// Instance returns. Main thread only.
template <class T>
class MonoSingleton : public engine::Behaviour {
 public:
  // The instance; reads as null once its component is destroyed.
  static inline engine::Ref<T> mInstance;

  static T* Instance() {
    if (T* existing = mInstance.Get()) return existing;
    mInstance = engine::GameObject::FindObjectOfType<T>();
    if (mInstance.IsNull()) {
      engine::GameObject* object =
          engine::GameObject::Create(engine::TypeRegistry::SimpleName<T>());
      mInstance = object->AddComponent<T>();
      object->GetTransform()->SetParent(Root()->GetTransform());
    }
    return mInstance.Get();
  }

  // Does nothing: reading Instance is what brings a manager into existence.
  void Startup() {}

  // Disposes the manager, forgets the instance and destroys the manager's scene object; the
  // next Instance creates a fresh manager.
  void DestroySelf() {
    Dispose();
    mInstance.Reset();
    engine::Object::Destroy(GetGameObject());
  }

  // Releases what the manager holds.
  virtual void Dispose() {}

 protected:
  // Called once, when the component is created.
  virtual void Init() {}
  // Declared for every manager; nothing in the framework calls it.
  virtual void Restart() {}

  // The creation hook: a second component of the same class neither replaces the first nor is
  // removed.
  void Awake() final {
    if (mInstance.IsNull()) mInstance = static_cast<T*>(this);
    engine::Player::Current()->Scenes().KeepAcrossLoads(*GetGameObject());
    Init();
  }

 private:
  static engine::GameObject* Root() {
    engine::GameObject* root = engine::GameObject::Find("Orvo");
    if (root == nullptr) {
      root = engine::GameObject::Create("Orvo");
      engine::Player::Current()->Scenes().KeepAcrossLoads(*root);
    }
    return root;
  }
};

}  // namespace Orvo
