#pragma once
// The script module "pbc" (also required as "protobuf"): protobuf messages for game scripts.
#include <lua.hpp>

#include <string>
#include <string_view>

// Opens the module and pushes its table: register, register_file, encode, decode, pack, unpack,
// enum_id, check, default, extract, lasterror. Every opening in one Lua state returns the same
// table, and all of them share the registered types.
extern "C" int luaopen_protobuf_c(lua_State* L);

namespace orvo::modules::pbc {

// Registers the serialized descriptor set `bytes` (protoc -o) with the module in `L`, the same as
// a script's register(bytes); the module need not have been required yet. Returns false and sets
// `error` (when given) to the reason on failure, in which case nothing was registered. Main
// thread only, like everything that touches `L`. Stack unchanged.
bool RegisterDescriptorSet(lua_State* L, std::string_view bytes, std::string* error);

}  // namespace orvo::modules::pbc
