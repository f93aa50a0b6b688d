#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Object.h"

namespace engine {

class Scene;
class Transform;
class RectTransform;

// A scene object: a name, an active flag, a transform and its components. Created in the active
// scene as a root; owned by the engine; destroyed with Object::Destroy.
class GameObject final : public Object {
 public:
  enum class TransformKind { Plain, Rect };

  // A new active root object in the active scene of the running Player.
  static GameObject* Create(std::string name, TransformKind kind = TransformKind::Plain);

  Transform* GetTransform() const { return transform_; }
  // The transform as a RectTransform, or null for a plain transform.
  RectTransform* GetRectTransform() const;
  Scene* GetScene() const { return scene_; }

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component; on an object active in the hierarchy it wakes (and enables) at once.
  template <class T>
  T* AddComponent() {
    T* component = CreateComponent<T>();
    Attach(component);
    return component;
  }
  // Adds a component by its registered type name; null when the name is unknown.
  Component* AddComponent(std::string_view typeName);

  template <class T>
  T* GetComponent() const {
    for (Component* c : components_) {
      if (auto* typed = dynamic_cast<T*>(c)) return typed;
    }
    return nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    if (T* existing = GetComponent<T>()) return existing;
    return AddComponent<T>();
  }
  // Components of type T (a class or an interface) on this object and its descendants, in
  // depth-first order; inactive objects are skipped unless includeInactive is set.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(includeInactive, [&out](Component* c) {
      if (auto* typed = dynamic_cast<T*>(c)) out.push_back(typed);
      return false;
    });
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    CollectInChildren(includeInactive, [&found](Component* c) {
      found = dynamic_cast<T*>(c);
      return found != nullptr;
    });
    return found;
  }
  const std::vector<Component*>& Components() const { return components_; }

  // The first active object with this name in the loaded scenes, or null.
  static GameObject* Find(std::string_view name);

  // The first component on an active object of the loaded scenes that `match` accepts, or null.
  static Component* FindComponent(const std::function<bool(Component&)>& match);
  // The first component of type T on an active object of the loaded scenes, or null.
  template <class T>
  static T* FindObjectOfType() {
    T* found = nullptr;
    ForEachActiveComponent([&found](Component* c) {
      found = dynamic_cast<T*>(c);
      return found != nullptr;
    });
    return found;
  }

  // Engine internals used by components, transforms and scenes.
  GameObject(std::string name, Scene* scene);
  void DetachComponent(Component* component);
  void SetSceneRecursive(Scene* scene);
  void RefreshHierarchy();

 private:
  template <class T>
  T* CreateComponent();
  void Attach(Component* component);
  void InstallTransform(Transform* transform);

  template <class F>
  bool CollectInChildren(bool includeInactive, F&& visit) const;
  template <class F>
  static void ForEachActiveComponent(F&& visit);
  static bool VisitActive(const GameObject& object, const std::function<bool(Component*)>& visit);
  static void ForEachActiveComponentImpl(const std::function<bool(Component*)>& visit);

  friend class Transform;
  friend class RectTransform;
  friend class TeardownBatch;
  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<Component*> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
};

}  // namespace engine

#include "engine/object/GameObject.inl"
