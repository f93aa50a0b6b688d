/*
 * Runs scene changes for scripts and reacts when one completes. Init and Dispose bracket the
 * scene-loaded listener, and OnSceneLoaded runs for loads started elsewhere as well. An
 * asynchronous load is driven by the LoadAsync routine, which reports to the script by callback.
 */
#include "resources/SceneManager.h"

#include "core/Logger.h"
#include "engine/object/GameObject.h"
#include "engine/player/Player.h"
#include "engine/player/Routine.h"
#include "engine/scene/Template.h"
#include "resources/ResourceManager.h"
#include "script/LuaCSCoroutine.h"

namespace Orvo {
namespace {

// The parameters are taken by value: the routine outlives the call that starts it, so references
// to the caller's strings would dangle after the first wait.
engine::Routine LoadAsync(std::string sceneName, Callback<std::string> callback) {
  if (callback) callback(std::string("start"));
  const std::shared_ptr<engine::AsyncOperation> operation =
      engine::Player::Current()->Scenes().LoadSceneAsync(sceneName);
  // With no operation the waiting is skipped, but "finish" is still called back.
  if (operation != nullptr) {
    operation->SetAllowSceneActivation(false);
    // Waits for 0.9 rather than for completion, because a load with activation held back does not
    // get to done.
    while (!operation->IsDone() && operation->Progress() < 0.9f)
      co_await engine::EndOfFrame{};
    operation->SetAllowSceneActivation(true);
  }
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  if (callback) callback(std::string("finish"));
}

}  // namespace

void SceneManager::Init() {
  listener_ = engine::Player::Current()->Scenes().AddSceneLoadedListener(
      [this](engine::Scene& scene) { OnSceneLoaded(scene); });
}

void SceneManager::Dispose() {
  // 0 stands for no listener, so a second Dispose does nothing.
  if (listener_ != 0) engine::Player::Current()->Scenes().RemoveSceneLoadedListener(listener_);
  listener_ = 0;
}

void SceneManager::OnSceneLoaded(engine::Scene& scene) {
  Logger::Log(scene.Name() + " SceneLoaded ");
  engine::Player::Current()->Scenes().UnloadUnusedAssets();
}

LuaCSCoroutine* SceneManager::luaCSCoroutine() {
  if (LuaCSCoroutine* host = luaCSCoroutine_.Get()) return host;
  luaCSCoroutine_ = GetGameObject()->GetOrAddComponent<LuaCSCoroutine>();
  return luaCSCoroutine_.Get();
}

std::string SceneManager::GetCurScene() const {
  return engine::Player::Current()->Scenes().ActiveName();
}

void SceneManager::LoadScene(const std::string& sceneName) {
  engine::Player::Current()->Scenes().LoadScene(sceneName);
}

void SceneManager::LoadSceneAsync(const std::string& sceneName, Callback<std::string> callback) {
  StartRoutine(LoadAsync(sceneName, std::move(callback)));
}

engine::GameObject* SceneManager::LoadPrefabAndInstantiate(const std::string& prefabPath) {
  const std::shared_ptr<RefObject> holder = ResourceManager::LoadPrefab(prefabPath, "GameObject");
  // Null both when nothing was loaded and when the asset is not a template; either way nothing is
  // instantiated.
  auto* prefab = holder ? dynamic_cast<engine::Template*>(holder->obj()) : nullptr;
  return prefab != nullptr ? prefab->Instantiate(nullptr, false) : nullptr;
}

}  // namespace Orvo
