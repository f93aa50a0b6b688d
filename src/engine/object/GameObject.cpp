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

GameObject::GameObject(std::string name, Scene* scene) : scene_(scene) {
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
  if (active == activeInHierarchy_) return;
  activeInHierarchy_ = active;
  for (const Ref<Component>& ref : Snapshot(components_)) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(ref.Get())) {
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
  components_.push_back(component);
  if (auto* behaviour = dynamic_cast<Behaviour*>(component); behaviour && activeInHierarchy_) {
    behaviour->Wake();
  }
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
    std::vector<Transform*> stack(scene->Roots().rbegin(), scene->Roots().rend());
    while (!stack.empty() && found == nullptr) {
      Transform* t = stack.back();
      stack.pop_back();
      GameObject* object = t->GetGameObject();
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

GameObject::Dying GameObject::RunTeardownHooks() {
  // Hooks first, over the whole subtree while it is still intact; then free bottom-up.
  Dying dying{this, {}};
  std::vector<GameObject*>& subtree = dying.subtree;
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* object = stack.back();
    stack.pop_back();
    subtree.push_back(object);
    object->MarkTornDown();
    for (Component* c : object->components_)
      c->MarkTornDown();
    for (auto it = object->transform_->Children().rbegin();
         it != object->transform_->Children().rend(); ++it) {
      stack.push_back((*it)->GetGameObject());
    }
  }
  for (GameObject* object : subtree) {
    for (const Ref<Component>& ref : Snapshot(object->components_)) {
      if (auto* behaviour = dynamic_cast<Behaviour*>(ref.Get())) behaviour->Kill();
    }
  }
  return dying;
}

void GameObject::FreeSubtree(const std::vector<GameObject*>& subtree, const GameObject* keep,
                             ObjectDB& db) {
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* object = *it;
    const std::vector<Component*> components = std::move(object->components_);
    for (Component* c : components) {
      c->gameObject_ = nullptr;
      db.Free(c);
    }
    if (object != keep) db.Free(object);
  }
}

void GameObject::Teardown() {
  const Dying dying = RunTeardownHooks();
  transform_->DetachFromParent();
  FreeSubtree(dying.subtree, this, *ObjectDB::Current());
}

void GameObject::FreeAll(std::vector<Dying>& dying) {
  // An object inside another's subtree goes with that one (its parent is torn down too).
  std::erase_if(dying, [](const Dying& d) {
    const Transform* parent = d.top->transform_->Parent();
    return parent != nullptr && parent->GetGameObject()->IsTornDown();
  });
  std::vector<Transform*> tops;
  tops.reserve(dying.size());
  for (const Dying& d : dying)
    tops.push_back(d.top->transform_);
  Transform::DetachAll(tops);
  ObjectDB& db = *ObjectDB::Current();
  for (const Dying& d : dying)
    FreeSubtree(d.subtree, nullptr, db);
}

}  // namespace engine
