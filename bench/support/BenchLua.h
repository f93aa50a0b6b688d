#pragma once
// A LuaJIT state for benchmarks that time script-level work: the built-in modules are
// preloaded, Debian's lua-cjson (the usual baseline) is reachable by require "cjson", and a
// chunk's function can be called repeatedly with almost no C-side overhead.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "modules/BuiltinModules.h"

namespace orvo::bench {

class BenchLua {
 public:
  BenchLua() : state_(luaL_newstate()) {
    luaL_openlibs(L());
    modules::RegisterBuiltinModules(L());
#ifdef ORVO_CJSON_DIR
    Run("package.cpath = '" ORVO_CJSON_DIR "/?.so;' .. package.cpath");
#endif
  }

  lua_State* L() const {
    return state_.get();
  }

  // Runs `chunk`; throws with the message when it fails.
  void Run(const std::string& chunk) {
    if (luaL_dostring(L(), chunk.c_str()) != 0) {
      const std::string message = lua_tostring(L(), -1);
      lua_pop(L(), 1);
      throw std::runtime_error(message);
    }
    lua_settop(L(), 0);
  }

  // Times the global function `name` (no arguments, results dropped), one call per iteration.
  void Time(benchmark::State& state, const char* name) {
    lua_getglobal(L(), name);
    const int fn = lua_gettop(L());
    for (auto _ : state) {
      lua_pushvalue(L(), fn);
      lua_call(L(), 0, 0);
    }
    lua_settop(L(), 0);
  }

 private:
  struct Closer {
    void operator()(lua_State* L) const { lua_close(L); }
  };
  std::unique_ptr<lua_State, Closer> state_;
};

}  // namespace orvo::bench
