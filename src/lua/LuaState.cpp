/*
 * Builds the script environment and runs code in it. The constructor creates the Lua state,
 * OpenRuntime fills the fixed registry slots, the caller thread, the value types and the module
 * search, and the default opener then adds its classes under a protected call. DoString and
 * DoStringIn run chunks on the caller thread and raise callDepth as LuaFunction::Invoke does, so
 * calls in both directions nest correctly. References dropped by C++ stay in the registry until
 * Tick frees them.
 */
#include "lua/LuaState.h"

#include <cstring>
#include <stdexcept>

#include "engine/console/Console.h"
#include "lua/RuntimeScripts.h"
#include "lua/ScriptError.h"
#include "lua/Stack.h"
#include "lua/StateCore.h"

namespace orvo::lua {
namespace {

LuaState::Opener g_defaultOpener = nullptr;

// Message handler of every call from C++: the message, then the stack trace.
int Traceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  // Reached for error values that are neither strings nor numbers, such as a table passed to
  // error(); __tostring is tried before naming the type.
  if (message == nullptr) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_isstring(L, -1)) {
      message = lua_tostring(L, -1);
    } else {
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
  }
  // The handler runs before the stack unwinds, so the observer still finds the frames of the error
  // in place. Level 1 below leaves this handler out of the trace.
  RegistryOf(L).owner->ReportUncaughtError(L, message);
  luaL_traceback(L, L, message, 1);
  return 1;
}

// coroutine.running(): nil outside coroutines, also in calls from C++ (which run on a thread of
// their own, see LuaFunction::Invoke).
int Running(lua_State* L) {
  // lua_pushthread returns 1 for the main thread. The caller thread is a coroutine to Lua but
  // stands for the main program here, so it must read as nil too.
  if (lua_pushthread(L) == 1 || L == RegistryOf(L).owner->Core()->caller) {
    lua_pop(L, 1);
    lua_pushnil(L);
  }
  return 1;
}

// print writes one line to the engine console, its arguments separated by tabs.
int Print(lua_State* L) {
  const int n = lua_gettop(L);
  std::string line;
  // Stays on top of the arguments for the whole loop: each round calls a copy and pops the result.
  // Being looked up as a global, a tostring replaced by a script is used.
  lua_getglobal(L, "tostring");
  for (int i = 1; i <= n; ++i) {
    lua_pushvalue(L, -1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    if (text == nullptr) return luaL_error(L, "'tostring' must return a string to 'print'");
    if (i > 1) line += '\t';
    line.append(text, size);
    lua_pop(L, 1);
  }
  engine::Console::Log(line);
  return 0;
}

// IsNull(v): true for nil and for a proxy whose object is gone.
int IsNull(lua_State* L) {
  if (lua_isnoneornil(L, 1)) {
    lua_pushboolean(L, 1);
    return 1;
  }
  // Without a box, as for numbers or plain tables, the answer is false.
  BoxHeader* box = ToBox(L, 1);
  bool null = false;
  if (box != nullptr) {
    if (box->kind == BoxHeader::Kind::Object) {
      null = Resolve(static_cast<ObjectBox*>(box)) == nullptr;
    } else if (box->kind == BoxHeader::Kind::Pointer) {
      null = static_cast<PointerBox*>(box)->pointer == nullptr;
    }
  }
  lua_pushboolean(L, null);
  return 1;
}

// The searcher require calls: asks each loader of the state in order.
int Searcher(lua_State* L) {
  // The upvalue points at the state's own vector, so loaders added after startup are seen by the
  // next require.
  auto* loaders =
      static_cast<std::vector<LuaState::Loader>*>(lua_touserdata(L, lua_upvalueindex(1)));
  const std::string requested = luaL_checkstring(L, 1);
  std::string tried;
  std::string error;
  bool found = false;
  std::string code;
  std::string chunk;
  // C++ exceptions from a loader stop here and are raised again below as Lua errors, outside the
  // try block.
  try {
    for (const LuaState::Loader& loader : *loaders) {
      // A fresh copy for each loader, so that a name rewritten by one that found nothing does not
      // reach the next.
      std::string name = requested;
      std::vector<std::string> places;
      std::optional<std::string> bytes = loader(name, places);
      for (const std::string& place : places)
        tried += "\n\tno file '" + place + "'";
      if (bytes) {
        found = true;
        code = std::move(*bytes);
        chunk = "@" + name;
        break;
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty())
    return luaL_error(L, "error loading module '%s': %s", requested.c_str(), error.c_str());
  if (!found) {
    // A string instead of a function tells require that this searcher found nothing; it adds the
    // text to its own error and goes on to the next searcher.
    lua_pushlstring(L, tried.data(), tried.size());
    return 1;
  }
  if (luaL_loadbuffer(L, code.data(), code.size(), chunk.c_str()) != 0) {
    return luaL_error(L, "error loading module '%s':\n\t%s", requested.c_str(),
                      lua_tostring(L, -1));
  }
  return 1;
}

// Runs the opener inside a protected call: registration errors become ScriptErrors.
struct OpenCall {
  // Travels to RunOpener as light userdata, so it must live until the protected call returns. It
  // carries the text of a C++ exception back, as RunOpener itself returns no Lua values.
  LuaState* state;
  LuaState::Opener opener;
  std::string error;
};

int RunOpener(lua_State* L) {
  auto* call = static_cast<OpenCall*>(lua_touserdata(L, 1));
  try {
    call->opener(*call->state);
  } catch (const std::exception& e) {
    call->error = e.what();
  }
  return 0;
}

// Leaves exactly the requested number of results on the stack for the caller to pop. A failure
// counts as a programming error, hence logic_error and not ScriptError.
void CheckedDo(lua_State* L, const char* code, const char* name, int results) {
  if (luaL_loadbuffer(L, code, strlen(code), name) != 0 || lua_pcall(L, 0, results, 0) != 0) {
    throw std::logic_error(std::string("the script runtime failed to start: ") +
                           lua_tostring(L, -1));
  }
}

}  // namespace

void LuaState::SetDefaultOpener(Opener opener) {
  g_defaultOpener = opener;
}

LuaState::LuaState()
    : core_(std::make_shared<StateCore>()), registry_(std::make_unique<Registry>()) {
  L_ = luaL_newstate();
  if (L_ == nullptr) throw std::runtime_error("cannot create a Lua state (out of memory)");
  // Set before OpenRuntime and the opener, because a LuaRef made by them is valid only while
  // core_->L is set.
  core_->L = L_;
  try {
    OpenRuntime();
    if (g_defaultOpener != nullptr) {
      OpenCall call{this, g_defaultOpener, {}};
      lua_pushcfunction(L_, &RunOpener);
      lua_pushlightuserdata(L_, &call);
      if (lua_pcall(L_, 1, 0, 0) != 0) {
        call.error = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "error in an opener";
        lua_pop(L_, 1);
      }
      if (!call.error.empty()) throw ScriptError(call.error, "");
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the same teardown is done here.
    // The shared g_lastRegistry must be cleared first if it points at this registry, which is
    // about to be freed.
    if (g_lastRegistry.registry == registry_.get()) g_lastRegistry = {};
    core_->Close();
    lua_close(L_);
    throw;
  }
}

LuaState::~LuaState() {
  if (g_lastRegistry.registry == registry_.get()) g_lastRegistry = {};
  // The core goes first, while the Lua state still exists. LuaRefs that outlive this object share
  // the core and not the LuaState.
  core_->Close();
  lua_close(L_);
}

LuaState& LuaState::Of(lua_State* L) {
  return *RegistryOf(L).owner;
}

// The order of the first two luaL_ref calls matters: Invoke and LoadChunk read the handler by the
// constant kTracebackSlot, so the registry pointer and the handler must land in exactly their
// slots. Anything that takes a reference earlier would shift them and end in the logic_error
// below.
void LuaState::OpenRuntime() {
  lua_State* L = L_;
  luaL_openlibs(L);
  registry_->owner = this;
  lua_pushlightuserdata(L, registry_.get());
  const int slot = luaL_ref(L, LUA_REGISTRYINDEX);
  if (slot != kRegistrySlot) throw std::logic_error("unexpected first registry reference");

  lua_pushcfunction(L, &Traceback);
  registry_->traceback = luaL_ref(L, LUA_REGISTRYINDEX);
  if (registry_->traceback != kTracebackSlot)
    throw std::logic_error("unexpected second registry reference");

  // The thread calls from C++ run on; its first slot keeps the message handler for them.
  lua_State* caller = lua_newthread(L);
  // This reference keeps the thread from being collected, since core_->caller and caller_ are
  // plain pointers that the collector does not see.
  registry_->caller = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_rawgeti(caller, LUA_REGISTRYINDEX, kTracebackSlot);
  core_->caller = caller;
  caller_ = caller;

  NewProxyCache(L);
  registry_->proxyCache = luaL_ref(L, LUA_REGISTRYINDEX);
  NewProxyCache(L);
  registry_->sharedCache = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_pushcfunction(L, &Print);
  lua_setglobal(L, "print");
  lua_pushcfunction(L, &IsNull);
  lua_setglobal(L, "IsNull");
  lua_getglobal(L, "coroutine");
  lua_pushcfunction(L, &Running);
  lua_setfield(L, -2, "running");
  lua_pop(L, 1);

  CheckedDo(L, kClassScript, "=orvo.class", 2);
  // The top of the stack goes first, so the script's second result becomes orvo.inherit and its
  // first orvo.class.
  lua_setfield(L, LUA_REGISTRYINDEX, "orvo.inherit");
  lua_setfield(L, LUA_REGISTRYINDEX, "orvo.class");

  CheckedDo(L, kValueTypesScript, "=orvo.values", 7);
  static constexpr const char* kNames[] = {"Vector2", "Vector3", "Vector4", "Quaternion",
                                           "Color",   "Bounds",  "Rect"};
  lua_newtable(L);  // Engine
  for (int i = 6; i >= 0; --i) {
    // Stack: v2 v3 v4 q c b r Engine; the type i sits at index i + 1 from the bottom block.
    const int index = -8 + i;
    // With Engine at -1, i = 0 gives -8 (Vector2) and i = 6 gives -2 (Rect). Each copy is consumed
    // by the call after it, so the index stays right for all three uses.
    lua_pushvalue(L, index);
    lua_setfield(L, -2, kNames[i]);
    lua_pushvalue(L, index);
    lua_setglobal(L, kNames[i]);
    lua_pushvalue(L, index);
    registry_->valueMeta[i] = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_setglobal(L, "Engine");
  lua_pop(L, 7);
  lua_newtable(L);
  lua_setglobal(L, "Orvo");

  // Modules come from the game's loaders and the preloaded built-ins only; LuaJIT's own jit.*
  // helpers stay reachable on their install path.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  std::string kept;
  // Keeps only entries containing "luajit": "./?.lua;/opt/luajit/?.lua;/usr/?.lua" becomes
  // "/opt/luajit/?.lua". The view points into the Lua string, which therefore stays on the stack
  // until the loop is done.
  for (std::string_view paths = lua_tostring(L, -1) ? lua_tostring(L, -1) : ""; !paths.empty();) {
    const size_t semi = paths.find(';');
    const std::string_view entry = paths.substr(0, semi);
    if (entry.find("luajit") != std::string_view::npos) {
      if (!kept.empty()) kept += ';';
      kept += entry;
    }
    if (semi == std::string_view::npos) break;
    paths.remove_prefix(semi + 1);
  }
  lua_pop(L, 1);
  lua_pushlstring(L, kept.data(), kept.size());
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_getfield(L, -1, "loaders");
  lua_pushlightuserdata(L, &loaders_);
  lua_pushcclosure(L, &Searcher, 1);
  // After the preload searcher, before the file searchers.
  for (int i = static_cast<int>(lua_objlen(L, -2)); i >= 2; --i) {
    // Moves entries up from the end so that none is overwritten: with four searchers 4 goes to 5,
    // 3 to 4 and 2 to 3, which frees position 2 for the new one.
    lua_rawgeti(L, -2, i);
    lua_rawseti(L, -3, i + 1);
  }
  lua_rawseti(L, -2, 2);
  lua_pop(L, 2);
}

namespace {

// Pushes the traceback handler and the compiled chunk; returns the stack top below them.
int LoadChunk(lua_State* L, std::string_view code, std::string_view chunkName) {
  // On success the handler is at top + 1 and the chunk at top + 2, positions that both callers
  // rely on. On a compile error the stack is cut back to top before throwing.
  const std::string name = "@" + std::string(chunkName);
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, kTracebackSlot);
  if (luaL_loadbuffer(L, code.data(), code.size(), name.c_str()) != 0) {
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "cannot load the chunk";
    lua_settop(L, top);
    throw ScriptError(std::move(message), "");
  }
  return top;
}

}  // namespace

void LuaState::DoString(std::string_view code, std::string_view chunkName) {
  // On the thread of calls from C++, like them.
  lua_State* L = core_->caller;
  const int top = LoadChunk(L, code, chunkName);
  // Marks the caller thread as busy, so that a LuaFunction called from within the chunk brings its
  // own handler instead of counting on slot 1.
  ++core_->callDepth;
  const int status = lua_pcall(L, 0, 0, top + 1);
  --core_->callDepth;
  if (status != 0) ThrowScriptError(L, top);
  lua_settop(L, top);
}

std::vector<LuaRef> LuaState::DoStringIn(std::string_view code, std::string_view chunkName,
                                         const LuaTable& env) {
  lua_State* L = core_->caller;
  const int top = LoadChunk(L, code, chunkName);
  // Functions created by the chunk inherit this environment, so their globals also go to env. It
  // must be a table of this same state.
  env.Push(L);
  lua_setfenv(L, -2);
  ++core_->callDepth;
  const int status = lua_pcall(L, 0, LUA_MULTRET, top + 1);
  --core_->callDepth;
  if (status != 0) ThrowScriptError(L, top);
  std::vector<LuaRef> results;
  // The results replace the chunk, so they begin at top + 2, above the handler. A nil among them
  // becomes an empty LuaRef and keeps the positions of the others.
  for (int i = top + 2; i <= lua_gettop(L); ++i)
    results.push_back(LuaRef::FromStack(L, i));
  lua_settop(L, top);
  return results;
}

void LuaState::AddLoader(Loader loader) {
  loaders_.push_back(std::move(loader));
}

// The preload searcher comes before the state's loaders, so a module added here wins over a game
// module of the same name.
void LuaState::AddBuiltinModule(const char* name, int (*opener)(lua_State*)) {
  lua_getglobal(L_, "package");
  lua_getfield(L_, -1, "preload");
  lua_pushcfunction(L_, opener);
  lua_setfield(L_, -2, name);
  lua_pop(L_, 2);
}

LuaTable LuaState::Globals() const {
  lua_pushvalue(L_, LUA_GLOBALSINDEX);
  LuaTable table(LuaRef::FromStack(L_, -1));
  lua_pop(L_, 1);
  return table;
}

LuaTable LuaState::NewTable() const {
  lua_newtable(L_);
  LuaTable table(LuaRef::FromStack(L_, -1));
  lua_pop(L_, 1);
  return table;
}

LuaFunction LuaState::GetFunction(std::string_view name) const {
  // The name is one key of the global table; "a.b" is not split into a path.
  lua_pushlstring(L_, name.data(), name.size());
  lua_gettable(L_, LUA_GLOBALSINDEX);
  LuaFunction function;
  if (lua_isfunction(L_, -1)) function = LuaFunction(LuaRef::FromStack(L_, -1));
  lua_pop(L_, 1);
  return function;
}

void LuaState::SetArguments(const std::vector<std::string>& args) {
  lua_createtable(L_, static_cast<int>(args.size()), 0);
  int i = 1;
  for (const std::string& a : args) {
    lua_pushlstring(L_, a.data(), a.size());
    lua_rawseti(L_, -2, i++);
  }
  lua_setglobal(L_, "arg");
}

// luaL_unref changes the registry, which only the main thread may do, so other threads merely
// queue their numbers. Until this runs, a dropped value stays alive and its number is not reused.
void LuaState::Tick() {
  for (const int ref : core_->TakePending())
    luaL_unref(L_, LUA_REGISTRYINDEX, ref);
}

void LuaState::FullCollect() {
  // Values whose release is still queued are held by the registry, so Tick has to run first for
  // them to be collected.
  lua_gc(L_, LUA_GCCOLLECT, 0);
}

size_t LuaState::HeapBytes() const {
  // LUA_GCCOUNT gives whole kilobytes and LUA_GCCOUNTB the remaining bytes: 3 and 512 make 3584.
  return static_cast<size_t>(lua_gc(L_, LUA_GCCOUNT, 0)) * 1024 +
         static_cast<size_t>(lua_gc(L_, LUA_GCCOUNTB, 0));
}

size_t LuaState::HeldReferenceCount() const {
  return core_->HeldCount();
}

}  // namespace orvo::lua
