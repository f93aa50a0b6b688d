/*
 * Builds scene objects, keeps their active state in step with the hierarchy and searches the
 * loaded scenes. Create registers an object and its transform with the running Player, then lists
 * the transform among the active scene's roots. Activity flows downwards: SetActive changes an
 * object's own flag, and RefreshHierarchy derives the effective one, notifies behaviours and
 * recurses into children. The transform must be installed first, since refreshing and searching go
 * through it.
 */
#include "engine/object/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/object/Behaviour.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"

namespace engine {
namespace {

Player& RunningPlayer() {
  Player* player = Player::Current();
  if (player == nullptr) throw std::logic_error("no engine Player is running");
  return *player;
}

// Handles to the components, so that hooks which add or destroy components do not disturb the
// walk over them.
std::vector<Ref<Component>> Snapshot(const std::vector<Component*>& components) {
  return {components.begin(), components.end()};
}

}  // namespace

GameObject::GameObject(std::string name, Scene* scene)
    : Object(ObjectKind::GameObject), scene_(scene) {
  SetName(std::move(name));
}

GameObject* GameObject::Create(std::string name, TransformKind kind) {
  Player& player = RunningPlayer();
  Scene& scene = player.Scenes().Active();
  GameObject* object = player.Objects().Create<GameObject>(std::move(name), &scene);
  Transform* transform = kind == TransformKind::Rect ? player.Objects().Create<RectTransform>()
                                                     : player.Objects().Create<Transform>();
  object->InstallTransform(transform);
  scene.Roots().push_back(transform);
  return object;
}

// Sets the owner link directly instead of going through Attach, so no wake is attempted; inserting
// at the front puts the transform ahead of other components.
void GameObject::InstallTransform(Transform* transform) {
  transform->gameObject_ = this;
  transform_ = transform;
  components_.insert(components_.begin(), transform);
}

RectTransform* GameObject::GetRectTransform() const {
  return dynamic_cast<RectTransform*>(transform_);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshHierarchy();
}

void GameObject::RefreshHierarchy() {
  const Transform* parent = transform_->Parent();
  const bool parentActive = parent == nullptr || parent->GetGameObject()->ActiveInHierarchy();
  const bool active = activeSelf_ && parentActive;
  // An unchanged result ends the descent. With a parent just activated and activeSelf_ false here,
  // active is false as before, so the whole subtree stays untouched.
  if (active == activeInHierarchy_) return;
  // Stored before any hook runs, because hooks and the children's own refresh read this flag.
  activeInHierarchy_ = active;
  for (const Ref<Component>& ref : Snapshot(components_)) {
    // A hook run earlier in this loop may have destroyed this component, which leaves its handle
    // null.
    if (Component* c = ref.Get(); c != nullptr && c->IsBehaviour()) {
      auto* behaviour = static_cast<Behaviour*>(c);
      if (active) {
        behaviour->Wake();
      } else {
        behaviour->Refresh();
      }
    }
  }
  const std::vector<Ref<Transform>> children(transform_->Children().begin(),
                                             transform_->Children().end());
  for (const Ref<Transform>& child : children) {
    if (child) child->GetGameObject()->RefreshHierarchy();
  }
}

void GameObject::Attach(Component* component) {
  component->gameObject_ = this;
  // Listed before waking, so the component's own hooks can already find it through its object.
  components_.push_back(component);
  if (component->IsBehaviour() && activeInHierarchy_) static_cast<Behaviour*>(component)->Wake();
}

Component* GameObject::AddComponent(std::string_view typeName) {
  return TypeRegistry::Add(typeName, *this);
}

void GameObject::DetachComponent(Component* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component),
                    components_.end());
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (Transform* child : transform_->Children())
    child->GetGameObject()->SetSceneRecursive(scene);
}

GameObject* GameObject::Find(std::string_view name) {
  GameObject* found = nullptr;
  for (Scene* scene : RunningPlayer().Scenes().LoadedScenes()) {
    // Reversed so the first root is on top of the stack: roots A, B are pushed as B, A and A is
    // popped first. Children are pushed the same way, giving depth-first sibling order.
    std::vector<Transform*> stack(scene->Roots().rbegin(), scene->Roots().rend());
    while (!stack.empty() && found == nullptr) {
      Transform* t = stack.back();
      stack.pop_back();
      GameObject* object = t->GetGameObject();
      // Skipping here also leaves the children unpushed, so nothing below an inactive or
      // destroy-requested object is found.
      if (!object->ActiveInHierarchy() || object->IsDestroyRequested()) continue;
      if (object->Name() == name) found = object;
      stack.insert(stack.end(), t->Children().rbegin(), t->Children().rend());
    }
    if (found != nullptr) break;
  }
  return found;
}

Component* GameObject::FindComponent(const std::function<bool(Component&)>& match) {
  Component* found = nullptr;
  ForEachActiveComponentImpl([&](Component* c) {
    if (match(*c)) found = c;
    // Returning true ends the walk across all scenes, so match is not called again after its first
    // success.
    return found != nullptr;
  });
  return found;
}

void GameObject::ForEachActiveComponentImpl(const std::function<bool(Component*)>& visit) {
  for (Scene* scene : RunningPlayer().Scenes().LoadedScenes()) {
    for (Transform* root : scene->Roots()) {
      if (root->GetGameObject()->CollectInChildren(false, visit)) return;
    }
  }
}

}  // namespace engine
