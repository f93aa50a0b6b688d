#pragma once
// Exception boundary shared by the native modules' Lua functions.
#include <lua.hpp>

#include <exception>
#include <string>

namespace orvo::modules {

// Runs `body` (returns the number of Lua results) and raises a C++ exception escaping it as a Lua
// error carrying what(). Lua errors raised inside `body` pass through untouched.
template <typename Body>
int GuardedCall(lua_State* L, Body&& body) {
  {
    std::string message;
    try {
      return body();
    } catch (const std::exception& e) {
      message = e.what();
    }
    lua_pushlstring(L, message.data(), message.size());
  }
  return lua_error(L);
}

// Pushes `fn` as a C closure sharing the `upvalues` values found at the top of the stack (left in
// place) and stores it in the table at `tableIndex` (absolute) under `name`.
inline void SetClosure(lua_State* L, int tableIndex, const char* name, lua_CFunction fn,
                       int upvalues) {
  for (int i = 0; i < upvalues; ++i)
    lua_pushvalue(L, -upvalues);
  lua_pushcclosure(L, fn, upvalues);
  lua_setfield(L, tableIndex, name);
}

}  // namespace orvo::modules
