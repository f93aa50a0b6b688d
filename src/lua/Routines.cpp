/*
 * Runs Lua functions as engine routines. StartRoutine copies a function and its arguments onto a
 * new Lua thread and gives the host a C++ coroutine, Drive, which resumes that thread, turns what
 * it yielded into a Wait and co_awaits the matching engine awaitable until the function returns.
 * The script-side waits do no waiting themselves: they yield a tag, a kind and a value that Resume
 * reads back, so both ends must agree on that layout and on the numbering of Wait::Kind. A script
 * error leaves Resume as a ScriptError and passes out through Drive.
 */
#include "lua/Routines.h"

#include <memory>

#include "engine/player/Player.h"
#include "lua/Class.h"
#include "lua/ScriptError.h"
#include "lua/Stack.h"

namespace orvo::lua {
namespace {

// What a routine's coroutine yielded.
struct Wait {
  enum class Kind { Done, NextFrame, Seconds, Frames, EndOfFrame } kind = Kind::Done;
  double value = 0;
};

// The kinds the waits yield with; anything else waits for the next frame.
constexpr const char* kWaitTag = "orvo.wait";

// A Lua coroutine kept alive by a registry reference while its routine runs.
class LuaThread {
 public:
  LuaThread(lua_State* L, int function, int nargs) {
    thread_ = lua_newthread(L);
    // The reference is taken before the pop, as the stack slot is all that keeps the new thread
    // from being collected.
    ref_ = LuaRef::FromStack(L, -1);
    lua_pop(L, 1);
    // Index 0 is the function itself, so nargs + 1 values are copied and moved. `function` must be
    // a positive index, because each push shifts what a negative one means.
    for (int i = 0; i <= nargs; ++i)
      lua_pushvalue(L, function + i);
    lua_xmove(L, thread_, nargs + 1);
    pending_ = nargs;
  }

  Wait Resume() {
    // A default Wait is Done, so Drive finishes without touching thread_.
    if (!ref_.IsValid()) return {};  // the environment is gone
    const int status = lua_resume(thread_, pending_);
    // The arguments go in with the first resume only; later ones pass nothing, so a yield returns
    // no values to the script.
    pending_ = 0;
    if (status == 0) return {};
    if (status != LUA_YIELD) {
      const char* message = lua_tostring(thread_, -1);
      LuaState::Of(thread_).ReportUncaughtError(thread_, message ? message : "(error object)");
      // Copied before the stack is cleared, since `message` points into a string that the stack
      // keeps alive. The traceback also comes first, while the failed call's frames are still
      // there.
      std::string text = message ? message : "(error object is not a string)";
      luaL_traceback(thread_, thread_, nullptr, 0);
      std::string trace = lua_tostring(thread_, -1) ? lua_tostring(thread_, -1) : "";
      lua_settop(thread_, 0);
      throw ScriptError("routine: " + text, trace);
    }
    Wait wait{Wait::Kind::NextFrame, 0};
    const int n = lua_gettop(thread_);
    if (n >= 3 && lua_type(thread_, 1) == LUA_TSTRING &&
        std::string_view(lua_tostring(thread_, 1)) == kWaitTag) {
      wait.kind = static_cast<Wait::Kind>(static_cast<int>(lua_tonumber(thread_, 2)));
      wait.value = lua_tonumber(thread_, 3);
    }
    lua_settop(thread_, 0);
    return wait;
  }

 private:
  lua_State* thread_ = nullptr;
  LuaRef ref_;
  int pending_ = 0;
};

// The thread is taken by value so that the coroutine's frame shares ownership of it across
// suspensions.
engine::Routine Drive(std::shared_ptr<LuaThread> thread) {
  for (;;) {
    const Wait wait = thread->Resume();
    switch (wait.kind) {
      case Wait::Kind::Done:
        co_return;
      case Wait::Kind::NextFrame:
        co_await engine::NextFrame{};
        break;
      case Wait::Kind::Seconds:
        co_await engine::WaitSeconds{wait.value};
        break;
      case Wait::Kind::EndOfFrame:
        co_await engine::EndOfFrame{};
        break;
      case Wait::Kind::Frames:
        // A count below 1 becomes 1, so this wait suspends at least once; 2.9 is cut to 2 frames.
        for (int i = 0, n = wait.value < 1 ? 1 : static_cast<int>(wait.value); i < n; ++i) {
          co_await engine::NextFrame{};
        }
        break;
    }
  }
}

int YieldWait(lua_State* L, Wait::Kind kind, double value) {
  // lua_pushthread returns 1 on the main thread. That thread and the one for calls from C++ are
  // not routine threads, so a wait there is refused.
  if (lua_pushthread(L) == 1 || L == LuaState::Of(L).CallerThread()) {
    lua_pop(L, 1);
    return luaL_error(L, "the waits of Engine.Routine work only inside a routine");
  }
  lua_pop(L, 1);
  lua_settop(L, 0);
  lua_pushstring(L, kWaitTag);
  // WaitSeconds(0.5) yields "orvo.wait", 2, 0.5, as Seconds is the third enumerator counted from
  // 0.
  lua_pushnumber(L, static_cast<int>(kind));
  lua_pushnumber(L, value);
  return lua_yield(L, 3);
}

int WaitSeconds(lua_State* L) {
  return YieldWait(L, Wait::Kind::Seconds, luaL_checknumber(L, 1));
}
int WaitFrames(lua_State* L) {
  return YieldWait(L, Wait::Kind::Frames, luaL_optnumber(L, 1, 1));
}
int WaitEndOfFrame(lua_State* L) {
  return YieldWait(L, Wait::Kind::EndOfFrame, 0);
}

// Engine.Routine.Start(host, fn, ...) and host:StartRoutine(fn, ...).
int Start(lua_State* L) {
  engine::Behaviour* host = Stack<engine::Behaviour*>::Get(L, 1);
  if (host == nullptr || !lua_isfunction(L, 2)) RaiseInvalidArguments(L);
  bool failed = false;
  try {
    // Everything above the function is an argument: Start(host, fn, 10, 20) has a top of 4 and
    // passes 2.
    const engine::RoutineHandle handle = StartRoutine(L, *host, 2, lua_gettop(L) - 2);
    Stack<std::shared_ptr<engine::RoutineHandle>>::Push(
        L, std::make_shared<engine::RoutineHandle>(handle));
    return 1;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
    failed = true;
  }
  // Raised only after the handler has ended, so that Lua's jump does not skip the release of the
  // caught exception.
  if (failed) return lua_error(L);
  return 0;
}

void Stop(engine::RoutineHandle* handle) {
  engine::Player* player = engine::Player::Current();
  if (handle != nullptr && player != nullptr) player->Routines().Stop(handle->Id());
}
bool IsDone(engine::RoutineHandle* handle) {
  return handle == nullptr || handle->IsDone();
}
void StopRoutine(engine::Behaviour& host, engine::RoutineHandle* handle) {
  if (handle != nullptr) host.StopRoutine(*handle);
}
void StopAll(engine::Behaviour& host) {
  host.StopAllRoutines();
}

// Empty type that gives the Engine.Routine table a class to be registered under.
struct RoutineTag {};

}  // namespace

engine::RoutineHandle StartRoutine(lua_State* L, engine::Behaviour& host, int function, int nargs) {
  auto thread = std::make_shared<LuaThread>(L, function, nargs);
  return host.StartRoutine(Drive(std::move(thread)));
}

void BindRoutines(LuaState& state) {
  Class<engine::RoutineHandle>(state, "Engine.RoutineHandle").Property<&IsDone>("isDone");
  Class<RoutineTag>(state, "Engine.Routine")
      .Raw("Start", &Start)
      .Static<&Stop>("Stop")
      .Static<&IsDone>("IsDone")
      .Raw("WaitSeconds", &WaitSeconds)
      .Raw("WaitFrames", &WaitFrames)
      .Raw("WaitEndOfFrame", &WaitEndOfFrame);
  Class<engine::Behaviour>(state, "Engine.Behaviour")
      .Raw("StartRoutine", &Start, true)
      .Method<&StopRoutine>("StopRoutine")
      .Method<&StopAll>("StopAllRoutines");
}

}  // namespace orvo::lua
