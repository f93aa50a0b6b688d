// The scene helpers scripts reach: level placements and effects, animation events.
#include "bindings/BindingList.h"
#include "lua/Class.h"
#include "lua/ValueStack.h"
#include "scene/OVAnimationEvent.h"
#include "scene/OVLevel.h"

namespace orvo::lua {

// A level placement crosses as a table {pos = Vector3, rotaion = Quaternion}.
template <>
struct Stack<Orvo::LevelPos> {
  // Any table passes, whatever its keys: {} is accepted, and Get then returns a placement whose
  // two parts stay as default construction left them.
  static bool Is(lua_State* L, int i) { return lua_istable(L, i); }
  static Orvo::LevelPos Get(lua_State* L, int i) {
    // Makes a relative index absolute before anything is pushed: with 3 values on the stack, -1
    // becomes 3 - 1 + 1 = 3. Left at -1, the second lua_getfield would look inside the pos value
    // just pushed.
    if (i < 0) i = lua_gettop(L) + i + 1;
    Orvo::LevelPos p;
    lua_getfield(L, i, "pos");
    if (lua_istable(L, -1)) p.pos = Stack<engine::Vector3>::Get(L, lua_gettop(L));
    // The key has to match the one Push writes; under any other spelling the value is ignored and
    // the default stays.
    lua_getfield(L, i, "rotaion");
    if (lua_istable(L, -1)) p.rotaion = Stack<engine::Quaternion>::Get(L, lua_gettop(L));
    // Each lua_getfield pushes one value, nil for a missing key, so two come off on every path.
    lua_pop(L, 2);
    return p;
  }
  static void Push(lua_State* L, const Orvo::LevelPos& p) {
    lua_createtable(L, 0, 2);
    // The pushed value sits above the table, hence -2; lua_setfield pops it, so the table alone
    // remains.
    Stack<engine::Vector3>::Push(L, p.pos);
    lua_setfield(L, -2, "pos");
    Stack<engine::Quaternion>::Push(L, p.rotaion);
    lua_setfield(L, -2, "rotaion");
  }
};

}  // namespace orvo::lua

namespace orvo::bindings {

void BindScene(lua::LuaState& state) {
  using lua::Class;
  using Orvo::OVAnimationEvent;
  using Orvo::OVLevel;
  Class<OVLevel>(state, "Orvo.OVLevel")
      .Base<engine::Behaviour>()
      .Method<&OVLevel::SetPosInfo>("SetPosInfo")
      .Method<&OVLevel::SetEffects>("SetEffects")
      .Field<&OVLevel::cameraPos>("cameraPos")
      .Field<&OVLevel::side1BirthPos>("side1BirthPos")
      .Field<&OVLevel::side1TargetPos>("side1TargetPos")
      .Field<&OVLevel::side1BattlePos>("side1BattlePos")
      .Field<&OVLevel::side2BirthPos>("side2BirthPos")
      .Field<&OVLevel::side2TargetPos>("side2TargetPos")
      .Field<&OVLevel::side2BattlePos>("side2BattlePos");
  Class<OVAnimationEvent>(state, "Orvo.OVAnimationEvent")
      .Base<engine::Behaviour>()
      .Method<&OVAnimationEvent::RegisterEvent>("RegisterEvent")
      .Method<&OVAnimationEvent::onAnimationEvent>("onAnimationEvent");
}

}  // namespace orvo::bindings
