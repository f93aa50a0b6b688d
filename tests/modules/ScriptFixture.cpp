/*
 * Gives module tests a Lua state and a way to run chunks whose outcome, results or error, comes
 * back as one string to compare. Run restores the stack height on both paths, while globals stay
 * set for later chunks.
 */
#include "ScriptFixture.h"

#include <fstream>
#include <sstream>

#include "modules/BuiltinModules.h"

namespace orvo::test {

ScriptFixture::ScriptFixture() : state_(luaL_newstate()) {
  luaL_openlibs(L());
  orvo::modules::RegisterBuiltinModules(L());
  EXPECT_EQ(Run("json = require 'rapidjson'; pb = require 'pbc'"), "");
}

std::string ScriptFixture::Run(const std::string& chunk) {
  lua_State* L = state_.get();
  const int top = lua_gettop(L);
  std::string out;
  if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 ||
      lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    out = std::string("error: ") + lua_tostring(L, -1);
    lua_settop(L, top);
    return out;
  }
  // Results occupy slots top + 1 to top + results: with top 0 and two results, the loop reads
  // slots 1 and 2.
  const int results = lua_gettop(L) - top;
  for (int i = 1; i <= results; ++i) {
    lua_getglobal(L, "tostring");
    lua_pushvalue(L, top + i);
    lua_call(L, 1, 1);
    if (i > 1) out += ", ";
    out += lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  return out;
}

void ScriptFixture::SetString(const char* name, const std::string& bytes) {
  lua_pushlstring(L(), bytes.data(), bytes.size());
  lua_setglobal(L(), name);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace orvo::test
