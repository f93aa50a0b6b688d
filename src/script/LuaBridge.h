#pragma once
#include <string>

#include "engine/object/Behaviour.h"
#include "lua/LuaRef.h"

namespace orvo::lua {
class LuaState;
}

namespace Orvo {

// The event bridge into scripts, on the LuaManager's scene object: holds the script globals
// "Csharp2luaEvent" (named events) and "CsharpNewLuaClass" (script objects by class path).
// Calls are guarded like the frame loop's.
class LuaBridge : public engine::Behaviour {
 public:
  orvo::lua::LuaFunction csharp2luaEvent;
  orvo::lua::LuaFunction csharpNewluaclass;

  void OnInit(orvo::lua::LuaState& env) { Restart(env); }
  void Restart(orvo::lua::LuaState& env);
  void OnDispose();

  void SendEventToLua(const std::string& key, const std::string& content);
  // The first result of "CsharpNewLuaClass"(path) as a table; empty when unset, failing or not
  // a table.
  orvo::lua::LuaTable NewLuaClass(const std::string& path);

 protected:
  void OnDestroy() override { OnDispose(); }
};

}  // namespace Orvo
