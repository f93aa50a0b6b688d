/*
 * Sets up the UI root and the sprite set once, then serves windows by template path. Opening looks
 * in the cache first and falls back to instantiating the template; closing a cached kind of window
 * brings it back through AddToCache. The map holds references that can go null when a window is
 * destroyed elsewhere, so both cache methods check for that before they rely on an entry.
 */
#include "ui/UIManager.h"

#include <stdexcept>

#include "core/Logger.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/Player.h"
#include "engine/scene/Template.h"
#include "resources/RefObject.h"
#include "resources/ResourceManager.h"

namespace Orvo {

// The two steps are independent: a missing root is logged and the sprite set is still made.
void UIManager::Init() {
  initUIRoot();
  initSet();
}

void UIManager::initUIRoot() {
  engine::GameObject* rootObject = engine::GameObject::Find("UIRoot");
  if (rootObject == nullptr) {
    Logger::LogError("Error Can not find uiRootObj!");
    return;
  }
  uiRoot = rootObject->GetComponent<Orvo::UIRoot>();
  if (uiRoot.IsNull()) {
    Logger::LogError("Error Can not find UIRoot!");
    return;
  }
  // Reached only when both the object and its component were found; the root then survives scene
  // changes together with the windows parented below it.
  engine::Player::Current()->Scenes().KeepAcrossLoads(*rootObject);
}

void UIManager::initSet() {
  engine::GameObject* set = engine::GameObject::Create("Set");
  set->GetTransform()->SetParent(GetTransform());
  spriteSet = set->AddComponent<Orvo::SpriteSet>();
}

void UIManager::SetFitCanvas(bool visible) {
  const Orvo::UIRoot* root = uiRoot.Get();
  if (root == nullptr) return;
  if (engine::Canvas* fit = root->fitCanvas.Get()) fit->SetEnabled(visible);
}

void UIManager::AddToCache(const std::string& prefabPath, engine::Transform* uiTrans) {
  if (uiTrans == nullptr) throw std::invalid_argument("UIManager.AddToCache needs a window");
  const Orvo::UIRoot* root = uiRoot.Get();
  // Checked before anything changes, so a throw leaves both the window and the map untouched.
  if (root == nullptr || root->cacheSet.IsNull())
    throw std::runtime_error("UIManager.AddToCache: there is no UIRoot with a cacheSet");
  uiTrans->SetParent(root->cacheSet.Get(), true);
  const auto it = uiCacheSet.find(prefabPath);
  // An entry whose window was destroyed meanwhile holds nothing: the new window takes its place.
  if (it != uiCacheSet.end() && !it->second.IsNull()) {
    Logger::LogError("uiCacheSet ContainsKey: " + prefabPath);
    return;
  }
  // Assignment, not insert: insert would keep an old entry whose window is gone.
  uiCacheSet[prefabPath] = uiTrans;
  uiTrans->GetGameObject()->SetActive(false);
}

engine::GameObject* UIManager::getFromUICache(const std::string& prefabPath) {
  const auto it = uiCacheSet.find(prefabPath);
  if (it == uiCacheSet.end()) return nullptr;
  // Read before the erase, which invalidates the iterator.
  engine::Transform* window = it->second.Get();
  // The entry goes even when its window is dead, so a stale path is cleaned up here and a live
  // window is never handed out twice.
  uiCacheSet.erase(it);
  // A window whose destruction has been requested can still be reachable through its reference;
  // reusing it would give the caller an object about to vanish.
  if (window == nullptr || window->GetGameObject()->IsDestroyRequested()) return nullptr;
  window->GetGameObject()->SetActive(true);
  return window->GetGameObject();
}

engine::GameObject* UIManager::LoadPrefabAndInstantiate(const std::string& prefabPath) {
  if (engine::GameObject* cached = Instance()->getFromUICache(prefabPath)) return cached;
  const std::shared_ptr<RefObject> holder = ResourceManager::LoadPrefab(prefabPath, "GameObject");
  // Null both when nothing was loaded and when the loaded object is not a template.
  auto* prefab = holder ? dynamic_cast<engine::Template*>(holder->obj()) : nullptr;
  if (prefab == nullptr) return nullptr;
  return prefab->Instantiate();
}

void UIManager::LoadPrefabAndInstantiate(const std::string& prefabPath,
                                         const Callback<engine::GameObject*>& callback) {
  engine::GameObject* window = LoadPrefabAndInstantiate(prefabPath);
  if (window != nullptr && callback) callback(window);
}

}  // namespace Orvo
