#include "modules/BuiltinModules.h"

#include "modules/pbc/LuaPbc.h"
#include "modules/rapidjson/LuaRapidJson.h"

namespace orvo::modules {

void RegisterBuiltinModules(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_rapidjson);
  lua_setfield(L, -2, "rapidjson");
  lua_pushcfunction(L, luaopen_protobuf_c);
  lua_setfield(L, -2, "pbc");
  // Scripts use both names for the same module; the opener hands out one shared table.
  lua_pushcfunction(L, luaopen_protobuf_c);
  lua_setfield(L, -2, "protobuf");
  lua_pop(L, 2);
}

}  // namespace orvo::modules
