#pragma once
// The native modules every game's scripts may require.
#include <lua.hpp>

namespace orvo::modules {

// Puts the openers of "rapidjson", "pbc" and "protobuf" into package.preload of `L`, so that the
// first require of each name opens it. Needs the package library to be open. Stack unchanged.
void RegisterBuiltinModules(lua_State* L);

}  // namespace orvo::modules
