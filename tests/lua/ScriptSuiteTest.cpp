// Lua-level suites: every file in tests/lua/scripts returns a table of named test functions,
// run one by one through the real runtime with every binding installed, on a headless engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bindings/Bindings.h"
#include "core/DefaultScenes.h"
#include "lua/Stack.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SuiteFiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       fs::directory_iterator(fs::path(ORVO_SOURCE_DIR) / "tests/lua/scripts")) {
    if (entry.path().extension() == ".lua") files.push_back(entry.path().string());
  }
  // Directory iteration has no specified order, so the sort is what keeps the suites in the same
  // order on every machine.
  std::sort(files.begin(), files.end());
  return files;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The parameter is the path of one script, so each script shows up as a test of its own.
class ScriptSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptSuite, EveryTestPasses) {
  orvo::bindings::Install();
  Orvo::RegisterFrameworkTypes();
  orvo::test::TestPlayer player(0.1);
  orvo::lua::LuaState state;
  lua_State* L = state.L();
  // The runner: calls each test in a protected call with a traceback, collects failures and
  // gives the test a way to step frames.
  state.DoString(R"(
    function StepFrames(n) StepFramesNative(n) end
    function RunSuite(suite)
      local failures, names = {}, {}
      for name in pairs(suite) do names[#names + 1] = name end
      table.sort(names)
      for _, name in ipairs(names) do
        local ok, err = xpcall(suite[name], debug.traceback)
        if not ok then failures[#failures + 1] = name .. ': ' .. tostring(err) end
      end
      return failures, #names
    end)",
                 "runner");
  // The player travels as a bare pointer in the closure's upvalue, which Lua neither owns nor
  // frees. It is declared before `state` and so outlives it.
  lua_pushlightuserdata(L, &player);
  lua_pushcclosure(
      L,
      [](lua_State* S) -> int {
        auto* p = static_cast<orvo::test::TestPlayer*>(lua_touserdata(S, lua_upvalueindex(1)));
        p->Frames(static_cast<int>(luaL_checknumber(S, 1)));
        return 0;
      },
      1);
  lua_setglobal(L, "StepFramesNative");

  const std::string file = GetParam();
  const std::string code = Read(file);
  const int top = lua_gettop(L);
  // The leading "@" tells Lua that the chunk name is a file name, so errors and tracebacks read as
  // path and line.
  ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), ("@" + file).c_str()), 0)
      << lua_tostring(L, -1);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  lua_getglobal(L, "RunSuite");
  // The chunk left its suite table on top and RunSuite was pushed above it; a call needs the
  // function below its argument, so the two swap.
  lua_insert(L, -2);
  ASSERT_EQ(lua_pcall(L, 1, 2, 0), 0) << lua_tostring(L, -1);
  // RunSuite's two results are the failures at -2 and the number of tests at -1. Without this
  // check an empty table would pass.
  EXPECT_GT(lua_tonumber(L, -1), 0) << file << " has no tests";
  const int failures = static_cast<int>(lua_objlen(L, -2));
  for (int i = 1; i <= failures; ++i) {
    // The message is pushed above both results, and the pop below brings the failures table back
    // to -2 for the next round.
    lua_rawgeti(L, -2, i);
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, top);
}

INSTANTIATE_TEST_SUITE_P(Lua, ScriptSuite, ::testing::ValuesIn(SuiteFiles()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           // The script's file name without its extension becomes the test's name,
                           // and gtest takes only letters, digits and underscores there, with no
                           // duplicates.
                           return fs::path(param.param).stem().string();
                         });

}  // namespace
