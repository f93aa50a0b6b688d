#pragma once
#include "engine/object/Behaviour.h"
#include "lua/LuaRef.h"

namespace orvo::lua {
class LuaState;
}

namespace Orvo {

// The frame loop into scripts, on the LuaManager's scene object: calls the script globals
// "Update" (scaled and unscaled frame step), "LateUpdate" and "FixedUpdate" (physics step).
// Every call is guarded: an error logs one line with its prefix and the frame goes on.
class LuaLooper : public engine::Behaviour {
 public:
  orvo::lua::LuaFunction luaUpdate;
  orvo::lua::LuaFunction luaLateUpdate;
  orvo::lua::LuaFunction luaFixedUpdate;

  void OnInit(orvo::lua::LuaState& env) { Restart(env); }
  // Reads the three globals anew; a missing one clears its field.
  void Restart(orvo::lua::LuaState& env);
  void OnDispose();

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override { OnDispose(); }
};

}  // namespace Orvo
