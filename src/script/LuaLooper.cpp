/*
 * Passes the engine's three frame callbacks on to script functions held in fields. Restart fills
 * the fields and OnDispose empties them, and each callback tests its own field first, so a script
 * may define just some of the three.
 */
#include "script/LuaLooper.h"

#include "engine/player/Time.h"
#include "lua/LuaState.h"
#include "script/GuardedCall.h"

namespace Orvo {

void LuaLooper::Restart(orvo::lua::LuaState& env) {
  luaUpdate = env.GetFunction("Update");
  luaLateUpdate = env.GetFunction("LateUpdate");
  luaFixedUpdate = env.GetFunction("FixedUpdate");
  luaUpdate.SetLabel("LuaLooper.luaUpdate");
  luaLateUpdate.SetLabel("LuaLooper.luaLateUpdate");
  luaFixedUpdate.SetLabel("LuaLooper.luaFixedUpdate");
}

void LuaLooper::OnDispose() {
  luaUpdate.Reset();
  luaLateUpdate.Reset();
  luaFixedUpdate.Reset();
}

// The steps are handed over as the single-precision values scripts are told they get.
void LuaLooper::Update() {
  if (!luaUpdate) return;
  // Scripts receive the two steps by position, scaled first. At half time scale a 0.02 s frame
  // arrives as (0.01, 0.02), so swapping them would raise no error but change script timing.
  const auto scaled = static_cast<float>(engine::Time::DeltaTime());
  const auto unscaled = static_cast<float>(engine::Time::UnscaledDeltaTime());
  GuardedCall("luaUpdate err : ", [&] { luaUpdate.Call(scaled, unscaled); });
}

void LuaLooper::LateUpdate() {
  if (!luaLateUpdate) return;
  GuardedCall("luaLateUpdate err : ", [&] { luaLateUpdate.Call(); });
}

void LuaLooper::FixedUpdate() {
  if (!luaFixedUpdate) return;
  const auto step = static_cast<float>(engine::Time::FixedDeltaTime());
  GuardedCall("luaFixedUpdate err : ", [&] { luaFixedUpdate.Call(step); });
}

}  // namespace Orvo
