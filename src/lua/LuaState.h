#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lua/LuaRef.h"

struct lua_State;

namespace orvo::lua {

class StateCore;

// The application's one script environment: a LuaJIT state with the standard libraries
// (including bit, jit and ffi), the value types, IsNull, print to the engine console, and every
// class the installed opener registers. Owned by its creator (LuaManager); main thread only,
// except that references held by C++ may be released from any thread (see LuaRef).
class LuaState {
 public:
  // A module loader: given the module name, returns the chunk's bytes, or nullopt when it has
  // no such module. It may rewrite the name; the rewritten name (prefixed with "@") becomes the
  // chunk name, which tracebacks show. `tried` collects the places looked at, one per entry,
  // for the not-found error of require.
  using Loader =
      std::function<std::optional<std::string>(std::string& name, std::vector<std::string>& tried)>;
  // Registers classes and modules in a new state (the bindings install theirs).
  using Opener = void (*)(LuaState&);

  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // Every state created afterwards runs this opener at the end of its construction.
  static void SetDefaultOpener(Opener opener);

  lua_State* L() const { return L_; }
  // The state that owns `L` (also for a coroutine of it).
  static LuaState& Of(lua_State* L);

  // Runs a chunk in the global environment, discarding its results. The chunk name gets an "@"
  // so that tracebacks show it as a file. Throws ScriptError.
  void DoString(std::string_view code, std::string_view chunkName);
  // Runs `code` with `env` as its environment table and returns what it returned. Throws
  // ScriptError for a chunk that does not compile or raises. Main thread.
  std::vector<LuaRef> DoStringIn(std::string_view code, std::string_view chunkName,
                                 const LuaTable& env);

  // Adds a loader that require tries after preloaded modules and before nothing else: the
  // runtime's own file searchers are switched off so that modules only come from the game.
  void AddLoader(Loader loader);
  // Registers a native module opened on its first require.
  void AddBuiltinModule(const char* name, int (*opener)(lua_State*));

  LuaTable Globals() const;
  // A new empty table held by the returned reference.
  LuaTable NewTable() const;
  // A global as a function; empty when missing or not a function.
  LuaFunction GetFunction(std::string_view name) const;
  void SetArguments(const std::vector<std::string>& args);

  // Releases references that C++ dropped (queued from any thread).
  void Tick();
  void FullCollect();
  size_t HeapBytes() const;

  // Leak checker figures: live references held by C++, and proxies whose object is gone.
  size_t HeldReferenceCount() const;
  size_t DeadProxyCount();
  // One line per held reference or dead proxy: its holder and where scripts reach the value
  // from the globals (searched at most maxDepth levels deep).
  std::vector<std::string> LeakReport(int maxDepth);

  // Called, at the point of the error and with the erroring thread, for each error that no
  // script caught: errors reaching a call from C++ (before its traceback is made) and errors
  // that end a routine's coroutine. The debugger breaks there. Empty by default.
  using ErrorObserver = std::function<void(lua_State* thread, const char* message)>;
  void SetErrorObserver(ErrorObserver observer) { errorObserver_ = std::move(observer); }
  void ReportUncaughtError(lua_State* thread, const char* message) {
    if (errorObserver_) errorObserver_(thread, message);
  }

  const std::shared_ptr<StateCore>& Core() const { return core_; }
  // The thread that calls from C++ (and DoString) run on; bound functions called from them
  // receive it.
  lua_State* CallerThread() const { return caller_; }

 private:
  void OpenRuntime();

  lua_State* L_ = nullptr;
  lua_State* caller_ = nullptr;
  std::shared_ptr<StateCore> core_;
  std::vector<Loader> loaders_;
  ErrorObserver errorObserver_;

 public:
  // Binding-layer internals: per-state tables of the registered classes.
  struct Registry;
  Registry& Classes() { return *registry_; }

 private:
  std::unique_ptr<Registry> registry_;
};

}  // namespace orvo::lua
