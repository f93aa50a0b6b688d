#pragma once
// The script module "rapidjson": JSON for game scripts.
#include <lua.hpp>

// Opens the module and pushes its table: encode, decode, load, dump, null, object, array,
// _NAME, _VERSION. Each call builds a new table (require caches it).
extern "C" int luaopen_rapidjson(lua_State* L);
