#include "script/LuaMonoBehaviour.h"

#include <utility>

#include "engine/object/GameObject.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"

namespace Orvo {

void LuaMonoBehaviour::DescribeFields(engine::Fields<LuaMonoBehaviour>& fields) {
  fields.Add("luaPath", &LuaMonoBehaviour::luaPath).Add("info", &LuaMonoBehaviour::info);
}

const orvo::lua::LuaTable& LuaMonoBehaviour::ScriptEnv() {
  EnsureInit();
  return scriptEnv;
}

// isInit is set before Init runs, so a failed Init is not retried.
void LuaMonoBehaviour::EnsureInit() {
  if (isInit) return;
  isInit = true;
  Init();
}

void LuaMonoBehaviour::Init() {
  scriptEnv = LuaManager::Instance()->NewLuaClass(luaPath);
  if (!scriptEnv.IsTable()) {
    scriptEnv.Reset();
    return;
  }
  scriptEnv.SetLabel("LuaMonoBehaviour.scriptEnv " + luaPath);
  scriptEnv.Set("__mono", this);
  const orvo::lua::LuaTable infos = orvo::lua::LuaState::Of(scriptEnv.State()).NewTable();
  infos.Set("__mono", info);
  if (uiBind.Get() == nullptr) uiBind = GetGameObject()->GetComponent<UIBind>();
  if (const UIBind* bind = uiBind.Get()) bind->BindTo(scriptEnv, &infos);
  // The script object holds the infos table from here on; ours goes with this scope.
  scriptEnv.Set("__infos", infos);
  luaInitUI = scriptEnv.GetFunction("initUI");
  luaAwake = scriptEnv.GetFunction("awake");
  luaStart = scriptEnv.GetFunction("start");
  luaOnEnable = scriptEnv.GetFunction("onenable");
  luaOnDisable = scriptEnv.GetFunction("ondisable");
  luaOnDestroy = scriptEnv.GetFunction("ondestroy");
  const orvo::lua::LuaFunction initUI = luaInitUI;
  const orvo::lua::LuaTable self = scriptEnv;
  initUI.Call(self, this);
}

// Copies: the function may release this component's script object while it runs.
void LuaMonoBehaviour::Forward(const orvo::lua::LuaFunction& function) const {
  const orvo::lua::LuaFunction f = function;
  const orvo::lua::LuaTable self = scriptEnv;
  f.Call(self);
}

void LuaMonoBehaviour::Awake() {
  awoken_ = true;
  EnsureInit();
  Forward(luaAwake);
}

void LuaMonoBehaviour::OnEnable() {
  Forward(luaOnEnable);
}

void LuaMonoBehaviour::Start() {
  started_ = true;
  Forward(luaStart);
}

void LuaMonoBehaviour::OnDisable() {
  Forward(luaOnDisable);
}

void LuaMonoBehaviour::OnDestroy() {
  RemoveFromParent();
}

void LuaMonoBehaviour::AttachToParent() {
  if (released_) {
    // A cached window shown again: a fresh script object, not the released one.
    released_ = false;
    isInit = false;
    EnsureInit();
    CatchUp();
    return;
  }
  EnsureInit();
}

// The engine will not repeat Awake or Start for this component, so the new script object gets
// them here, in the order an object that starts active sees them.
void LuaMonoBehaviour::CatchUp() const {
  if (!awoken_) return;
  Forward(luaAwake);
  if (IsActiveAndEnabled()) Forward(luaOnEnable);
  if (started_) Forward(luaStart);
}

void LuaMonoBehaviour::RemoveFromParent() {
  if (isInit) released_ = true;
  // The references go even when "ondestroy" raises; cleared first, it is not called again by a
  // RemoveFromParent from inside it, nor by a later one.
  struct Release {
    LuaMonoBehaviour& self;
    ~Release() {
      self.scriptEnv.Reset();
      self.ClearFunctions();
    }
  } release{*this};
  const orvo::lua::LuaFunction onDestroy = std::exchange(luaOnDestroy, {});
  const orvo::lua::LuaTable self = scriptEnv;
  onDestroy.Call(self);
}

void LuaMonoBehaviour::ClearFunctions() {
  luaAwake.Reset();
  luaInitUI.Reset();
  luaStart.Reset();
  luaOnEnable.Reset();
  luaOnDisable.Reset();
  luaOnDestroy.Reset();
}

}  // namespace Orvo
