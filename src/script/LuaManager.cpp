/*
 * Creates the script environment, feeds it scripts through a loader, ticks it each frame and tears
 * it down. InitLuaEnv has to succeed first: without an environment run throws, while Update,
 * startLooper and startBridge return quietly. The two start calls put their components on this
 * manager's own scene object and remember them, so that Dispose can empty them before it closes
 * the environment.
 */
#include "script/LuaManager.h"

#include "core/Logger.h"
#include "core/Paths.h"
#include "core/ScriptException.h"
#include "engine/console/Console.h"
#include "engine/player/Time.h"
#include "lua/LuaState.h"
#include "resources/ResourceManager.h"
#include "script/LuaBridge.h"
#include "script/LuaLooper.h"

namespace Orvo {

LuaManager::LuaManager() = default;
// The body runs before luaEnv is destroyed, so the observer still gets a live environment. After
// Dispose luaEnv is null and `closing` is not called again.
LuaManager::~LuaManager() {
  if (luaEnv && observer_.closing) observer_.closing(*luaEnv);
}

void LuaManager::Init() {
  InitLuaEnv();
}

void LuaManager::InitLuaEnv() {
  try {
    luaEnv = std::make_unique<orvo::lua::LuaState>();
  } catch (const std::exception& e) {
    Logger::LogError("InitLuaEnv null!!!");
    Logger::LogError(e.what());
    // make_unique throws before the assignment, so an environment from an earlier call would still
    // be in place without this reset.
    luaEnv.reset();
  }
  HasGameStart = false;
  if (!luaEnv) return;
  // Named the chunk by the loader's written-back name: the slash form or the bundle name.
  luaEnv->AddLoader(
      [](std::string& name, std::vector<std::string>& tried) -> std::optional<std::string> {
        std::optional<std::vector<uint8_t>> bytes = ResourceManager::FindScript(name, &tried);
        // Only a missing value means "not found"; an empty byte vector counts as a script and
        // loads as an empty chunk.
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
      });
  luaEnv->SetArguments(scriptArguments_);
  // Comes last so that the observer finds the loader and the script arguments already set.
  if (observer_.opened) observer_.opened(*luaEnv);
}

// An observer set after InitLuaEnv misses `opened` for the current environment but still gets
// `closing` for it.
void LuaManager::SetEnvironmentObserver(EnvironmentObserver observer) {
  observer_ = std::move(observer);
}

void LuaManager::SetScriptArguments(std::vector<std::string> args) {
  scriptArguments_ = std::move(args);
}

void LuaManager::run(const std::optional<std::string>& script) {
  if (!luaEnv) throw std::logic_error("LuaManager.run: there is no script environment");
  // Only an absent script selects main; an empty string is run as it stands.
  luaEnv->DoString(script ? *script : std::string("require 'main'"), "chunk");
}

void LuaManager::StartHotfix(bool /*restart*/) {}

void LuaManager::Update() {
  if (!luaEnv) return;
  luaEnv->Tick();
  const int64_t frame = engine::Time::FrameCount();
  // Frame 0 is excluded because 0 % 100 is also 0. Frames 100 and 200 collect; frame 250 leaves 50
  // and only ticks.
  if (frame > 0 && frame % 100 == 0) {
    luaEnv->FullCollect();
    ++fullCollections_;
  }
}

// The looper and bridge hold functions of the environment, so they let go of them before it
// closes. A second call stops at the null check.
void LuaManager::Dispose() {
  if (LuaLooper* looper = luaLooper.Get()) looper->OnDispose();
  if (LuaBridge* bridge = luaBridge.Get()) bridge->OnDispose();
  if (!luaEnv) return;
  if (observer_.closing) observer_.closing(*luaEnv);
  try {
    luaEnv.reset();
  } catch (const std::exception& e) {
    Logger::LogError(std::string("LuaEnv exception : ") + e.what() + "\n ");
  }
}

void LuaManager::startLooper() {
  if (!luaEnv) return;
  // A repeated call reuses the component, and Restart then reads the globals again.
  LuaLooper* looper = GetGameObject()->GetOrAddComponent<LuaLooper>();
  luaLooper = looper;
  looper->Restart(*luaEnv);
}

void LuaManager::startBridge() {
  if (!luaEnv) return;
  LuaBridge* bridge = GetGameObject()->GetOrAddComponent<LuaBridge>();
  luaBridge = bridge;
  bridge->Restart(*luaEnv);
}

void LuaManager::SendEventToLua(const std::string& key, const std::string& content) {
  if (LuaBridge* bridge = luaBridge.Get()) bridge->SendEventToLua(key, content);
}

orvo::lua::LuaTable LuaManager::NewLuaClass(const std::optional<std::string>& path) {
  // A missing or empty path is logged as an error, whereas a missing bridge gives an empty table
  // silently.
  if (!path || path->empty()) {
    engine::Console::LogError("path不能为空");
    return {};
  }
  if (LuaBridge* bridge = luaBridge.Get()) return bridge->NewLuaClass(*path);
  return {};
}

void LuaManager::AddSearchPath(const std::string& fullPath) {
  if (!Paths::IsRooted(fullPath)) throw ScriptException(fullPath + " is not a full path");
}

void LuaManager::RemoveSeachPath(const std::string& fullPath) {
  if (!Paths::IsRooted(fullPath)) throw ScriptException(fullPath + " is not a full path");
}

}  // namespace Orvo
