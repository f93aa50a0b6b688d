#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "lua/LuaRef.h"
#include "ui/ICustomCycle.h"
#include "ui/UIBind.h"

namespace Orvo {

// Drives a scene object (typically a UI window's root) with a script object: an instance of the
// Lua class at `luaPath`, made through the scripts' "CsharpNewLuaClass" on first need. The
// script object gets "__mono" (this component), each widget of the UIBind on the same object
// under its key, and "__infos" (key -> info text, "__mono" -> `info`); its functions "initUI"
// (at the end of initialisation), "awake", "onenable", "start", "ondisable" and "ondestroy"
// follow the component's life, so an object that starts active sees "initUI", "awake",
// "onenable", then "start" before its first frame. "ondestroy" runs on RemoveFromParent (and so
// on destruction) at most once per script object. Initialisation is attempted once: without a
// script object (no event bridge yet, empty path, script error) every event does nothing.
// Attached again after RemoveFromParent (a cached window shown again), the component makes a
// fresh script object, which catches up on the hooks the component has already been through.
// Errors raised by the script's functions propagate to the caller. Main thread only.
class LuaMonoBehaviour : public engine::Behaviour, public ICustomCycle {
 public:
  std::string luaPath = "Game.monobehaviour.LuaMonoBehaviour";
  std::string info;
  // The UIBind on the same scene object, looked up on first use and then kept.
  engine::Ref<UIBind> uiBind;
  // The script object; empty before initialisation, without one, and after RemoveFromParent.
  orvo::lua::LuaTable scriptEnv;
  orvo::lua::LuaFunction luaAwake, luaInitUI, luaStart, luaOnEnable, luaOnDisable, luaOnDestroy;
  bool isInit = false;

  // Initialise on first use, then the script object (empty when there is none).
  const orvo::lua::LuaTable& ScriptEnv();
  const orvo::lua::LuaTable& GetLuaTable() { return ScriptEnv(); }

  void AttachToParent() override;
  // Calls "ondestroy", then releases the script object and its functions; the component stays
  // initialised. The release happens even when "ondestroy" raises.
  void RemoveFromParent() override;

  static void DescribeFields(engine::Fields<LuaMonoBehaviour>& fields);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void EnsureInit();
  void Init();
  void ClearFunctions();
  // Calls `function` with the script object (nothing when either is missing).
  void Forward(const orvo::lua::LuaFunction& function) const;
  // What a fresh script object made on re-attachment is owed.
  void CatchUp() const;

  bool awoken_ = false;
  bool started_ = false;
  // RemoveFromParent ran since initialisation: the next AttachToParent starts afresh.
  bool released_ = false;
};

}  // namespace Orvo
