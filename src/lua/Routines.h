#pragma once
// Frame-stepped routines for scripts: a Lua function run as a coroutine on a host behaviour,
// resumed by the engine's routine scheduler. Inside it the script waits with
//   Engine.Routine.WaitSeconds(s)   scaled game time
//   Engine.Routine.WaitFrames(n)    n frames (at least one)
//   Engine.Routine.WaitEndOfFrame() the end of this frame
// (a bare coroutine.yield() waits for the next frame). Bound as Engine.Routine.Start/Stop and
// as StartRoutine/StopRoutine/StopAllRoutines of every behaviour.
#include "engine/object/Behaviour.h"
#include "engine/player/Routine.h"

struct lua_State;

namespace orvo::lua {

// Starts the function at `function` of L's stack with the `nargs` values above it as its
// arguments (the stack keeps them); runs it at once up to its first wait. A script error in the
// routine ends it and is reported by the engine like any routine failure, with the traceback.
engine::RoutineHandle StartRoutine(lua_State* L, engine::Behaviour& host, int function, int nargs);

// Registers Engine.Routine (Start, Stop, IsDone and the waits) and Engine.RoutineHandle.
class LuaState;
void BindRoutines(LuaState& state);

}  // namespace orvo::lua
