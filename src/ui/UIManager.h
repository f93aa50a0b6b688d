#pragma once
#include <map>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"
#include "resources/SpriteSet.h"
#include "ui/UIRoot.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Orvo {

// The manager of the UI: finds the UI root when it is created, owns the sprite set (on a child
// object "Set") and keeps closed windows for reuse, one per template path, inactive under the
// root's cache container. The framework never opens a window by itself. Main thread only.
class UIManager : public MonoSingleton<UIManager> {
 public:
  // The root found at creation; null when the lookup failed (logged then).
  engine::Ref<Orvo::UIRoot> uiRoot;
  engine::Ref<Orvo::SpriteSet> spriteSet;
  // Template path -> root transform of a closed window kept for reuse.
  std::map<std::string, engine::Ref<engine::Transform>> uiCacheSet;

  Orvo::UIRoot* UIRoot() const { return uiRoot.Get(); }
  Orvo::SpriteSet* SpriteSet() const { return spriteSet.Get(); }

  // Enables or disables the root's fit canvas; nothing when none is assigned (or no root).
  void SetFitCanvas(bool visible);
  // Parents the window under the cache container (keeping its world position), then keys it by
  // path and deactivates it. A path already cached logs "uiCacheSet ContainsKey: <path>" and
  // leaves the new window there, active and unkept. Throws std::invalid_argument for a null
  // window, std::runtime_error without a root.
  void AddToCache(const std::string& prefabPath, engine::Transform* uiTrans);
  // The cached window for the path, activated and no longer kept, still under the cache
  // container (the caller places it); null when none is kept (or the kept one was destroyed).
  engine::GameObject* getFromUICache(const std::string& prefabPath);

  // A cached window for the path, or a fresh copy of its template at the top of the hierarchy;
  // null when the template does not load. Nothing is logged here.
  static engine::GameObject* LoadPrefabAndInstantiate(const std::string& prefabPath);
  // The same, handed to the callback before this returns; no call when the template does not
  // load.
  static void LoadPrefabAndInstantiate(const std::string& prefabPath,
                                       const Callback<engine::GameObject*>& callback);

  void Dispose() override {}

 protected:
  void Init() override;

 private:
  void initUIRoot();
  void initSet();
};

}  // namespace Orvo
