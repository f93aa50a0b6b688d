/*
 * Moves the engine's vectors, quaternions, colours, rects and bounds between C++ and Lua. For the
 * flat float types, a ValueFields description pairs Lua field names with C++ members, and one
 * generic Stack specialization loops over those pairs in both directions. Bounds nests two Vector3
 * tables, so it has its own Stack that delegates to Vector3's. Both Push paths fill a new table,
 * then attach the metatable that gives scripts the type's operators and methods.
 */
#pragma once
// Value types cross as Lua tables with the runtime's metatables (Vector3, Color, ...): read by
// their fields, pushed as fresh tables. No userdata is made for them.
#include "lua/Stack.h"

namespace orvo::lua {

// Declared without a body, so a type with no specialization has no kKind and the generic Stack
// below drops out of overload by substitution failure instead of giving an error.
template <class T>
struct ValueFields;

template <>
struct ValueFields<engine::Vector2> {
  static constexpr ScriptValue::ValueKind kKind = ScriptValue::ValueKind::Vector2;
  // Names and members are matched by position, so both arrays must keep the same order and length.
  static constexpr const char* kNames[] = {"x", "y"};
  static constexpr float engine::Vector2::*kMembers[] = {&engine::Vector2::x, &engine::Vector2::y};
};
template <>
struct ValueFields<engine::Vector3> {
  static constexpr ScriptValue::ValueKind kKind = ScriptValue::ValueKind::Vector3;
  static constexpr const char* kNames[] = {"x", "y", "z"};
  static constexpr float engine::Vector3::*kMembers[] = {&engine::Vector3::x, &engine::Vector3::y,
                                                         &engine::Vector3::z};
};
template <>
struct ValueFields<engine::Vector4> {
  static constexpr ScriptValue::ValueKind kKind = ScriptValue::ValueKind::Vector4;
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  static constexpr float engine::Vector4::*kMembers[] = {&engine::Vector4::x, &engine::Vector4::y,
                                                         &engine::Vector4::z, &engine::Vector4::w};
};
template <>
struct ValueFields<engine::Quaternion> {
  // Field names equal Vector4's; only the kind, and through it the metatable, tells the two apart
  // in Lua.
  static constexpr ScriptValue::ValueKind kKind = ScriptValue::ValueKind::Quaternion;
  static constexpr const char* kNames[] = {"x", "y", "z", "w"};
  static constexpr float engine::Quaternion::*kMembers[] = {
      &engine::Quaternion::x, &engine::Quaternion::y, &engine::Quaternion::z,
      &engine::Quaternion::w};
};
template <>
struct ValueFields<engine::Color> {
  static constexpr ScriptValue::ValueKind kKind = ScriptValue::ValueKind::Color;
  static constexpr const char* kNames[] = {"r", "g", "b", "a"};
  static constexpr float engine::Color::*kMembers[] = {&engine::Color::r, &engine::Color::g,
                                                       &engine::Color::b, &engine::Color::a};
};
template <>
struct ValueFields<engine::Rect> {
  static constexpr ScriptValue::ValueKind kKind = ScriptValue::ValueKind::Rect;
  static constexpr const char* kNames[] = {"x", "y", "width", "height"};
  static constexpr float engine::Rect::*kMembers[] = {&engine::Rect::x, &engine::Rect::y,
                                                      &engine::Rect::width, &engine::Rect::height};
};

// Leaves one value on the stack: the registry entry whose reference valueMeta keeps at the kind's
// integer value.
inline void PushValueMeta(lua_State* L, ScriptValue::ValueKind kind) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, RegistryOf(L).valueMeta[static_cast<int>(kind)]);
}

template <class T>
struct Stack<T, std::void_t<decltype(ValueFields<T>::kKind)>> {
  using F = ValueFields<T>;
  static constexpr int kCount = static_cast<int>(std::size(F::kNames));
  // Accepts any table without looking at its fields or metatable, so this test can't tell a
  // Vector3 from a Color.
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static T Get(lua_State* L, int i) {
    T v{};
    for (int k = 0; k < kCount; ++k) {
      lua_getfield(L, i, F::kNames[k]);
      // A missing field reads as 0: {x=1} becomes Vector3 (1, 0, 0), and a Color table without "a"
      // gets alpha 0, although Color.New defaults it to 1.
      v.*F::kMembers[k] = static_cast<float>(lua_tonumber(L, -1));
      lua_pop(L, 1);
    }
    return v;
  }
  static void Push(lua_State* L, const T& v) {
    lua_createtable(L, 0, kCount);
    for (int k = 0; k < kCount; ++k) {
      lua_pushnumber(L, v.*F::kMembers[k]);
      lua_setfield(L, -2, F::kNames[k]);
    }
    PushValueMeta(L, F::kKind);
    lua_setmetatable(L, -2);
  }
};

template <>
struct Stack<engine::Bounds> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  // Pass an absolute index: center is still on the stack when extents is read, which would shift a
  // negative one.
  static engine::Bounds Get(lua_State* L, int i) {
    engine::Bounds b;
    lua_getfield(L, i, "center");
    // If the field isn't a table, b.center stays as default construction left it.
    if (lua_istable(L, -1)) b.center = Stack<engine::Vector3>::Get(L, lua_gettop(L));
    lua_getfield(L, i, "extents");
    if (lua_istable(L, -1)) b.extents = Stack<engine::Vector3>::Get(L, lua_gettop(L));
    // lua_getfield pushes a value even for a missing field, so two are popped whichever branches
    // ran.
    lua_pop(L, 2);
    return b;
  }
  static void Push(lua_State* L, const engine::Bounds& b) {
    lua_createtable(L, 0, 2);
    // The nested push leaves its table on top, putting the outer one at -2. It also carries
    // Vector3's metatable, which Bounds:GetMin needs for center - extents.
    Stack<engine::Vector3>::Push(L, b.center);
    lua_setfield(L, -2, "center");
    Stack<engine::Vector3>::Push(L, b.extents);
    lua_setfield(L, -2, "extents");
    PushValueMeta(L, ScriptValue::ValueKind::Bounds);
    lua_setmetatable(L, -2);
  }
};

}  // namespace orvo::lua
