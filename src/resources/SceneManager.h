#pragma once
#include <string>

#include "core/MonoSingleton.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace Orvo {

class LuaCSCoroutine;

// Switches scenes for scripts and instantiates templates into the active scene. After every
// scene load it logs the scene and asks the engine to unload unused assets, which is when what
// the auto-release pool let go of is actually freed. Main thread only.
class SceneManager : public MonoSingleton<SceneManager> {
 public:
  // The routine host on the manager's own object, added on first use.
  LuaCSCoroutine* luaCSCoroutine();
  std::string GetCurScene() const;
  // A single load by name, applied on the engine's schedule (the next frame).
  void LoadScene(const std::string& sceneName);
  // Calls back "start" at once, loads with activation held back until the load reaches 0.9,
  // then allows activation and calls back "finish" two frames later. A null callback is fine.
  void LoadSceneAsync(const std::string& sceneName, Callback<std::string> callback);
  // A copy of the template at `prefabPath` at the active scene's root; null when it does not
  // load.
  engine::GameObject* LoadPrefabAndInstantiate(const std::string& prefabPath);
  // Stops listening to scene loads.
  void Dispose() override;

 protected:
  void Init() override;

 private:
  void OnSceneLoaded(engine::Scene& scene);
  engine::Ref<LuaCSCoroutine> luaCSCoroutine_;
  int listener_ = 0;
};

}  // namespace Orvo
