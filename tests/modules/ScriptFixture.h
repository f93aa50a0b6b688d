#pragma once
// A plain LuaJIT state with the standard libraries and the built-in modules, for running the
// modules' behaviour from Lua exactly as game scripts see it.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>

namespace orvo::test {

class ScriptFixture : public ::testing::Test {
 protected:
  ScriptFixture();

  lua_State* L() const { return state_.get(); }

  // Runs `chunk` (globals `json` and `pb` hold the modules) and returns its results, each passed
  // through tostring and joined with ", "; an error gives "error: " and the message.
  std::string Run(const std::string& chunk);

  // Sets the global `name` to the string `bytes`.
  void SetString(const char* name, const std::string& bytes);

 private:
  struct Closer {
    void operator()(lua_State* L) const { lua_close(L); }
  };
  std::unique_ptr<lua_State, Closer> state_;
};

// Reads a whole file; fails the test when it cannot.
std::string ReadFile(const std::string& path);

}  // namespace orvo::test
