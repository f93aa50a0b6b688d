// Feeds arbitrary text to rapidjson.decode and writes back whatever it decodes, through a real
// LuaJIT state as scripts use the module.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSeeds.h"
#include "modules/BuiltinModules.h"

namespace {

lua_State* State() {
  static lua_State* const L = [] {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    orvo::modules::RegisterBuiltinModules(state);
    luaL_dostring(state,
                  "local json = require 'rapidjson' "
                  "function fuzz(text) "
                  "  local value, err = json.decode(text) "
                  "  if value == nil then assert(type(err) == 'string') return end "
                  "  local again = json.encode(value, {sort_keys = true}) "
                  "  json.encode(json.decode(again), {pretty = true}) "
                  "end");
    return state;
  }();
  return L;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orvo::fuzz::WriteSeeds(argc, argv,
                         {R"({"a":[1,2.5,-3e10,"x\u00e9",true,false,null],"b":{}})", "[[[[]]]]",
                          R"("\ud83d\ude00")", "1e400", "{\"a\":b}", std::string(1200, '['),
                          "[1,2,3] x", "\xEF\xBB\xBF[]", "0.1", "-0", "{\"k\":{\"k\":{}}}"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lua_State* L = State();
  lua_getglobal(L, "fuzz");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  // Encoding may legitimately refuse (numbers too deep to re-encode are not possible, but nesting
  // past max_depth is); a crash or a sanitizer report is the only failure.
  lua_pcall(L, 1, 0, 0);
  lua_settop(L, 0);
  static int runs = 0;
  if (++runs % 256 == 0) lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
