/*
 * Looks up two script globals in Restart, then passes named events and class requests to them
 * through GuardedCall until OnDispose drops both references.
 */
#include "script/LuaBridge.h"

#include "lua/LuaState.h"
#include "script/GuardedCall.h"

namespace Orvo {

void LuaBridge::Restart(orvo::lua::LuaState& env) {
  csharp2luaEvent = env.GetFunction("Csharp2luaEvent");
  csharpNewluaclass = env.GetFunction("CsharpNewLuaClass");
  csharp2luaEvent.SetLabel("LuaBridge.csharp2luaEvent");
  csharpNewluaclass.SetLabel("LuaBridge.csharpNewluaclass");
}

void LuaBridge::OnDispose() {
  csharp2luaEvent.Reset();
  csharpNewluaclass.Reset();
}

void LuaBridge::SendEventToLua(const std::string& key, const std::string& content) {
  if (!csharp2luaEvent) return;
  GuardedCall("csharp2luaEvent err : ", [&] { csharp2luaEvent.Call(key, content); });
}

orvo::lua::LuaTable LuaBridge::NewLuaClass(const std::string& path) {
  if (!csharpNewluaclass) return {};
  // Declared outside the guarded lambda, so a call that fails before the assignment leaves it
  // empty and the caller gets the same result as when the function is unset.
  orvo::lua::LuaTable table;
  GuardedCall("csharpNewluaclass err : ", [&] { table = csharpNewluaclass.CallForTable(path); });
  return table;
}

}  // namespace Orvo
