// The binding layer against hand-written Lua C API code doing the same work in the same run.
// Each iteration makes kCalls crossings, so the ratio is per crossing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/player/Player.h"
#include "lua/Class.h"

namespace {

using orvo::lua::LuaFunction;
using orvo::lua::LuaState;
using orvo::lua::LuaTable;

// One iteration of most loops here makes this many round trips, so the cost of entering the loop
// from C++ is spread over 1000 of them, and the item counts are scaled by the same number.
constexpr int kCalls = 1000;

// The engine-side object of the method, property and proxy benchmarks. World binds Add as a method
// and Count with SetCount as the property "count", so both routes from Lua change the same value.
// HandBox holds the same single double for the hand-written side.
class Counter : public engine::Behaviour {
 public:
  double value = 0;
  // Returns the new total, not the amount added: with value 3, Add(2) stores and returns 5.
  // HandAdd does the same.
  double Add(double n) { return value += n; }
  double Count() const { return value; }
  void SetCount(double v) { value = v; }
};

double Half(double x) {
  return x * 0.5;
}
// Takes and returns a whole vector, so a call from Lua needs a vector argument and produces a new
// one: (1, 2, 3) becomes (2, 1, 3.5). HandShift does the same sums on three loose numbers.
engine::Vector3 Shift(engine::Vector3 v) {
  return {v.x + 1, v.y - 1, v.z + 0.5f};
}
// Takes a vector but returns a plain number, which lets BM_Vector3Subject measure the garbage of
// passing a vector in without that of a returned one.
double Length(engine::Vector3 v) {
  return v.Magnitude();
}
// An empty tag type. It is never instantiated here and only gives the static functions a class to
// be registered under as Bench.F.
struct Functions {};

// ---- the hand-written side ----
int HandHalf(lua_State* L) {
  // luaL_checknumber raises a Lua error when the argument is not convertible to a number, so
  // nothing is pushed in that case. The returned 1 tells Lua how many values on top of the stack
  // are results.
  lua_pushnumber(L, luaL_checknumber(L, 1) * 0.5);
  return 1;
}
// The vector travels as three separate arguments and three separate results, so no table is made
// on either side of the call.
int HandShift(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + 1);
  lua_pushnumber(L, luaL_checknumber(L, 2) - 1);
  lua_pushnumber(L, luaL_checknumber(L, 3) + 0.5);
  return 3;
}
struct HandBox {
  double value;
};
int HandAdd(lua_State* L) {
  // luaL_checkudata compares the argument's metatable with the one registered as "HandCounter" and
  // raises an error on a mismatch, so the cast is reached only for a userdata of that type.
  auto* box = static_cast<HandBox*>(luaL_checkudata(L, 1, "HandCounter"));
  box->value += luaL_checknumber(L, 2);
  lua_pushnumber(L, box->value);
  return 1;
}
// The __index function of HandCounterProps. Every read of a field on such a userdata enters this C
// function: "count" is answered from the box, and any other key is looked up in the "methods"
// table of the metatable.
int HandIndex(lua_State* L) {
  auto* box = static_cast<HandBox*>(luaL_checkudata(L, 1, "HandCounterProps"));
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "count") == 0) {
    lua_pushnumber(L, box->value);
    return 1;
  }
  // Leaves the metatable, the methods table and the found value on the stack. Only the top one is
  // returned and Lua discards the rest, so no pops are needed. An unknown key yields nil.
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, "methods");
  lua_getfield(L, -1, key);
  return 1;
}
int HandNewIndex(lua_State* L) {
  auto* box = static_cast<HandBox*>(luaL_checkudata(L, 1, "HandCounterProps"));
  const char* key = luaL_checkstring(L, 2);
  // luaL_error does not return: it unwinds to the nearest protected call, so the assignment below
  // runs only for "count".
  if (std::strcmp(key, "count") != 0) return luaL_error(L, "no field %s", key);
  box->value = luaL_checknumber(L, 3);
  return 0;
}

// A headless engine with one script environment holding both sides.
struct World {
  World() : player(Settings()) {
    // The chain is registered from the root down, so each Base names a class that has already been
    // registered.
    orvo::lua::Class<engine::Object>(state, "Engine.Object");
    orvo::lua::Class<engine::Component>(state, "Engine.Component").Base<engine::Object>();
    orvo::lua::Class<engine::Behaviour>(state, "Engine.Behaviour").Base<engine::Component>();
    orvo::lua::Class<Counter>(state, "Bench.Counter")
        .Base<engine::Behaviour>()
        .Method<&Counter::Add>("Add")
        .Property<&Counter::Count, &Counter::SetCount>("count");
    // Shift is bound twice, as an ordinary static and as a pure one, so Vector3Loop can compare
    // the two kinds of binding on identical C++ code.
    orvo::lua::Class<Functions>(state, "Bench.F")
        .Static<&Half>("Half")
        .Static<&Shift>("Shift")
        .PureStatic<&Shift>("PureShift")
        .Static<&Length>("Length");
    lua_State* L = state.L();
    // Hand-written: a table of C functions, and a userdata type with methods and properties.
    lua_newtable(L);
    lua_pushcfunction(L, &HandHalf);
    lua_setfield(L, -2, "Half");
    lua_pushcfunction(L, &HandShift);
    lua_setfield(L, -2, "Shift");
    lua_setglobal(L, "Hand");

    // The stack holds the metatable with the methods table above it. The methods table is
    // duplicated because lua_setfield pops its value: one copy goes to "methods", the other to
    // __index. As __index is a table here, Lua finds Add by itself, without calling C.
    luaL_newmetatable(L, "HandCounter");
    lua_newtable(L);
    lua_pushcfunction(L, &HandAdd);
    lua_setfield(L, -2, "Add");
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "methods");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    // This type has functions for __index and __newindex, so each field access calls C, as a type
    // with properties needs. Its methods sit in a separate table that HandIndex consults.
    luaL_newmetatable(L, "HandCounterProps");
    lua_pushcfunction(L, &HandIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &HandNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_newtable(L);
    lua_pushcfunction(L, &HandAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "methods");
    lua_pop(L, 1);
  }
  // Static, so that the constructor can call it before any member exists. The 10k benchmarks also
  // use it to build players of their own.
  static engine::PlayerSettings Settings() {
    engine::PlayerSettings s;
    s.clock = std::make_unique<engine::VirtualClock>(1.0 / 30);
    return s;
  }
  // A userdata of the hand-written type, with the given metatable.
  void PushHand(const char* meta) {
    lua_State* L = state.L();
    auto* box = static_cast<HandBox*>(lua_newuserdata(L, sizeof(HandBox)));
    box->value = 0;
    luaL_getmetatable(L, meta);
    lua_setmetatable(L, -2);
  }
  // The code must be a Lua expression, since it is placed after an assignment. Each call
  // overwrites the global bench_fn, so the function has to be fetched before the next Compile, and
  // callers must use the returned handle, not the global.
  LuaFunction Compile(const char* code) {
    state.DoString(std::string("bench_fn = ") + code, "bench");
    return state.GetFunction("bench_fn");
  }
  // Members are built in this order and destroyed in reverse, so the player exists before the Lua
  // state and outlives it.
  engine::Player player;
  LuaState state;
};

// Built on the first call and shared by the benchmarks that use it, so Lua globals, registry
// entries and engine objects made by one are still there for the next.
World& TheWorld() {
  static World world;
  return world;
}

// The timed body is a single call into Lua, and the crossings happen inside the compiled loop.
// Multiplying by kCalls makes the reported rate count crossings, not calls of the loop.
void RunLoop(benchmark::State& s, const LuaFunction& loop) {
  for (auto _ : s)
    loop.Call(kCalls);
  s.SetItemsProcessed(s.iterations() * kCalls);
}

// The table argument is Lua source text, resolved once before the loop, so both sides run the same
// code and differ only in what t.Half is. Summing into x and returning it keeps each result in
// use.
void StaticCall(benchmark::State& s, const char* table) {
  World& w = TheWorld();
  const LuaFunction loop =
      w.Compile((std::string("function(n) local t = ") + table +
                 " local x = 0 for i = 1, n do x = x + t.Half(i) end return x end")
                    .c_str());
  RunLoop(s, loop);
}
void BM_StaticCallSubject(benchmark::State& s) {
  StaticCall(s, "Bench.F");
}
void BM_StaticCallBaseline(benchmark::State& s) {
  StaticCall(s, "Hand");
}
BENCHMARK(BM_StaticCallSubject)->Name("binding.static_call/subject");
BENCHMARK(BM_StaticCallBaseline)->Name("binding.static_call/baseline");

// A loop over `n` crossings on one object: ours (an engine object's proxy) or the
// hand-written userdata with the given metatable.
void ObjectLoop(benchmark::State& s, const char* code, const char* handMeta) {
  // A null handMeta selects the engine object. Otherwise a userdata with that metatable is used,
  // and the same Lua source runs on either.
  World& w = TheWorld();
  const LuaFunction loop = w.Compile(code);
  if (handMeta == nullptr) {
    auto* counter = engine::GameObject::Create("c")->AddComponent<Counter>();
    for (auto _ : s)
      loop.Call(counter, kCalls);
  } else {
    w.PushHand(handMeta);
    // The reference is taken while the userdata is on top of the stack, and the pop then balances
    // PushHand. The reference keeps the value reachable during the timed loop.
    const orvo::lua::LuaRef hand = orvo::lua::LuaRef::FromStack(w.state.L(), -1);
    lua_pop(w.state.L(), 1);
    for (auto _ : s)
      loop.Call(hand, kCalls);
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}

const char* kMethodLoop = "function(o, n) for i = 1, n do o:Add(1) end end";
// Each round reads the property once and writes it once, so an item in the property results covers
// both a getter and a setter, on both sides.
const char* kPropertyLoop = "function(o, n) for i = 1, n do o.count = o.count + 1 end end";
BENCHMARK_CAPTURE(ObjectLoop, method, kMethodLoop, nullptr)->Name("binding.method_call/subject");
BENCHMARK_CAPTURE(ObjectLoop, method, kMethodLoop, "HandCounter")
    ->Name("binding.method_call/baseline");
BENCHMARK_CAPTURE(ObjectLoop, property, kPropertyLoop, nullptr)->Name("binding.property/subject");
BENCHMARK_CAPTURE(ObjectLoop, property, kPropertyLoop, "HandCounterProps")
    ->Name("binding.property/baseline");

// Bytes of garbage per call of `body` (Lua statements using `f`, `v` and `x`) in a loop run with
// the collector stopped.
double GarbagePerCall(World& w, const std::string& setup, const std::string& body) {
  const int n = 100000;
  // A full collection first removes old garbage, and stopping the collector means that whatever
  // the loop allocates stays counted. The count is in kilobytes, hence the factor 1024: a growth
  // of 3125 over 100000 calls gives 3125 * 1024 / 100000 = 32 bytes per call.
  const LuaFunction garbage = w.Compile(
      ("function(n) " + setup +
       " local v = Vector3.New(1, 2, 3) local x = 0 "
       "collectgarbage('collect') collectgarbage('stop') local before = collectgarbage('count') "
       "for i = 1, n do " +
       body +
       " end local used = collectgarbage('count') - before "
       "collectgarbage('restart') bench_garbage = used * 1024 / n end")
          .c_str());
  garbage.Call(n);
  // The script leaves its result in a global, which is read here and popped again so that the
  // shared stack keeps its height.
  lua_getglobal(w.state.L(), "bench_garbage");
  const double bytes = lua_tonumber(w.state.L(), -1);
  lua_pop(w.state.L(), 1);
  return bytes;
}

// A Vector3 passed in and returned by the function `name` of Bench.F.
void Vector3Loop(benchmark::State& s, const char* name) {
  World& w = TheWorld();
  const std::string setup = std::string("local f = Bench.F.") + name;
  const LuaFunction loop = w.Compile(
      ("function(n) " + setup + " local v = Vector3.New(1, 2, 3) for i = 1, n do v = f(v) end end")
          .c_str());
  RunLoop(s, loop);
  // Measured after RunLoop has used up the iterations, so it adds nothing to the reported time.
  // "Shift" reports under vector3, and any other name under vector3_pure.
  s.counters[std::string("VALUE binding.") +
             (std::string(name) == "Shift" ? "vector3" : "vector3_pure") +
             "_garbage_bytes_per_call"] = GarbagePerCall(w, setup, "v = f(v)");
}
void BM_Vector3Subject(benchmark::State& s) {
  Vector3Loop(s, "Shift");
  // A Vector3 passed in only makes nothing; the garbage above is the result table.
  s.counters["VALUE binding.vector3_in_garbage_bytes_per_call"] =
      GarbagePerCall(TheWorld(), "local f = Bench.F.Length", "x = x + f(v)");
}
// The same function bound as a pure static (called through the FFI, compiled into the trace).
void BM_Vector3PureSubject(benchmark::State& s) {
  Vector3Loop(s, "PureShift");
}
void BM_Vector3Baseline(benchmark::State& s) {
  World& w = TheWorld();
  // Feeds the three results back in as the next arguments, as the subject does with its vector.
  const LuaFunction loop = w.Compile(
      "function(n) local f = Hand.Shift local x, y, z = 1, 2, 3 "
      "for i = 1, n do x, y, z = f(x, y, z) end return x end");
  RunLoop(s, loop);
}
BENCHMARK(BM_Vector3Subject)->Name("binding.vector3/subject");
BENCHMARK(BM_Vector3Baseline)->Name("binding.vector3/baseline");
BENCHMARK(BM_Vector3PureSubject)->Name("binding.vector3_pure/subject");
// The same baseline is registered a second time under the other prefix, so that each subject has a
// baseline with a matching name.
BENCHMARK(BM_Vector3Baseline)->Name("binding.vector3_pure/baseline");

// A method call on a Vector3 (whose metatable also serves v.magnitude and the like), against
// the same method on a table whose metatable indexes a plain table of methods.
void VectorMethod(benchmark::State& s, const char* make) {
  // The make argument is a Lua expression evaluated once, so building the vector stays outside the
  // loop. For the baseline table (1, 2, 3), v:Dot(v) is 1 + 4 + 9 = 14, and x reaches 14000 after
  // 1000 rounds.
  World& w = TheWorld();
  const LuaFunction loop =
      w.Compile((std::string("function(n) local v = ") + make +
                 " local x = 0 for i = 1, n do x = x + v:Dot(v) end return x end")
                    .c_str());
  RunLoop(s, loop);
}
BENCHMARK_CAPTURE(VectorMethod, subject, "Vector3.New(1, 2, 3)")
    ->Name("binding.vector_method/subject");
BENCHMARK_CAPTURE(VectorMethod, baseline,
                  "(function() local T = {} T.__index = T "
                  "function T.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end "
                  "return setmetatable({x = 1, y = 2, z = 3}, T) end)()")
    ->Name("binding.vector_method/baseline");

// Objects for the proxy benchmarks; "unseen" ones get their proxies dropped between rounds.
std::vector<Counter*> MakeObjects(int n) {
  std::vector<Counter*> out;
  for (int i = 0; i < n; ++i)
    out.push_back(engine::GameObject::Create("o")->AddComponent<Counter>());
  return out;
}

void BM_ProxyNewSubject(benchmark::State& s) {
  World& w = TheWorld();
  // Static because the library may run this function several times while it settles on an
  // iteration count, and the objects should be made only once.
  static const std::vector<Counter*> objects = MakeObjects(kCalls);
  lua_State* L = w.state.L();
  for (auto _ : s) {
    for (Counter* c : objects) {
      orvo::lua::Stack<Counter*>::Push(L, c);
      lua_pop(L, 1);
    }
    s.PauseTiming();
    // Without this, later rounds could find the proxies of the first and would no longer measure
    // creation. Doing it after each round also leaves the objects unseen for the next run.
    orvo::lua::ForgetProxies(L);
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
void BM_ProxyNewBaseline(benchmark::State& s) {
  World& w = TheWorld();
  lua_State* L = w.state.L();
  luaL_getmetatable(L, "HandCounter");
  // luaL_ref pops the metatable and returns an integer key, so the loop can fetch it with
  // lua_rawgeti and skip the lookup by name.
  const int meta = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : s) {
    for (int i = 0; i < kCalls; ++i) {
      auto* box = static_cast<HandBox*>(lua_newuserdata(L, sizeof(HandBox) + 16));
      box->value = i;
      lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
      lua_setmetatable(L, -2);
      lua_pop(L, 1);
    }
    // There is nothing to clean up here, but the subject pauses the timer once per round, so the
    // same pause keeps that overhead equal on both sides.
    s.PauseTiming();
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
BENCHMARK(BM_ProxyNewSubject)->Name("binding.proxy_new/subject");
BENCHMARK(BM_ProxyNewBaseline)->Name("binding.proxy_new/baseline");

// The same new proxy against hand-written code that also keeps one proxy per object: the userdata
// stored in a weak-valued table keyed by the object's number, found there when pushed again. The
// gap between binding.proxy_new and this one is the price of identity itself (a table store and
// the API calls around it), which binding.proxy_new's baseline does not pay.
void BM_ProxyNewIdentityBaseline(benchmark::State& s) {
  World& w = TheWorld();
  lua_State* L = w.state.L();
  luaL_getmetatable(L, "HandCounter");
  const int meta = luaL_ref(L, LUA_REGISTRYINDEX);
  orvo::lua::NewProxyCache(L, 2 * kCalls);
  const int cache = luaL_ref(L, LUA_REGISTRYINDEX);
  // Tracks which objects have a box in the cache. It must change together with the cache: a true
  // entry whose slot is nil would make the lookup push nil in place of a box.
  std::vector<bool> seen(kCalls, false);
  for (auto _ : s) {
    for (int i = 0; i < kCalls; ++i) {
      if (seen[static_cast<size_t>(i)]) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, cache);
        lua_rawgeti(L, -1, i + 1);
        // Removes the cache from beneath the box, so that both branches leave exactly one value
        // for the shared pop below.
        lua_remove(L, -2);
      } else {
        seen[static_cast<size_t>(i)] = true;
        auto* box = static_cast<HandBox*>(lua_newuserdata(L, sizeof(HandBox) + 16));
        box->value = i;
        lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
        lua_setmetatable(L, -2);
        // The stack goes from box, to box and cache, to box, cache and a copy of the box.
        // lua_rawseti pops the copy and the last pop drops the cache, leaving the box. Slots are i
        // + 1 because Lua arrays start at 1.
        lua_rawgeti(L, LUA_REGISTRYINDEX, cache);
        lua_pushvalue(L, -2);
        lua_rawseti(L, -2, i + 1);
        lua_pop(L, 1);
      }
      lua_pop(L, 1);
    }
    s.PauseTiming();
    // Clears the flags and the cache slots together, outside the timing, so that every round
    // starts with no known object.
    std::fill(seen.begin(), seen.end(), false);
    lua_rawgeti(L, LUA_REGISTRYINDEX, cache);
    for (int i = 0; i < kCalls; ++i) {
      lua_pushnil(L);
      lua_rawseti(L, -2, i + 1);
    }
    lua_pop(L, 1);
    s.ResumeTiming();
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
BENCHMARK(BM_ProxyNewSubject)->Name("binding.proxy_new_identity/subject");
BENCHMARK(BM_ProxyNewIdentityBaseline)->Name("binding.proxy_new_identity/baseline");

// Unlike BM_ProxyNewSubject, nothing drops the proxies between rounds, so later pushes can find
// the ones made before.
void BM_ProxyKnownSubject(benchmark::State& s) {
  World& w = TheWorld();
  static const std::vector<Counter*> objects = MakeObjects(kCalls);
  lua_State* L = w.state.L();
  for (auto _ : s) {
    for (Counter* c : objects) {
      orvo::lua::Stack<Counter*>::Push(L, c);
      lua_pop(L, 1);
    }
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
void BM_ProxyKnownBaseline(benchmark::State& s) {
  World& w = TheWorld();
  lua_State* L = w.state.L();
  // Hand-written: userdata kept in a table keyed by the object's address.
  static const std::vector<Counter*> objects = MakeObjects(kCalls);
  // An ordinary table holds its values strongly, so these userdata survive collection for as long
  // as the registry holds the table. Light userdata keys compare by address, so the same pointer
  // finds the same entry.
  lua_newtable(L);
  for (Counter* c : objects) {
    lua_pushlightuserdata(L, c);
    lua_newuserdata(L, sizeof(HandBox));
    lua_rawset(L, -3);
  }
  const int cache = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : s) {
    for (Counter* c : objects) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, cache);
      lua_pushlightuserdata(L, c);
      lua_rawget(L, -2);
      lua_remove(L, -2);
      lua_pop(L, 1);
    }
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
BENCHMARK(BM_ProxyKnownSubject)->Name("binding.proxy_known/subject");
BENCHMARK(BM_ProxyKnownBaseline)->Name("binding.proxy_known/baseline");

// Storing the argument in a global gives each call a visible effect, and both sides compile this
// same source.
const char* kCallee = "function(x) bench_last = x end";

void BM_CallLuaSubject(benchmark::State& s) {
  World& w = TheWorld();
  const LuaFunction callee = w.Compile(kCallee);
  for (auto _ : s) {
    for (int i = 0; i < kCalls; ++i)
      callee.Call(i);
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
void BM_CallLuaBaseline(benchmark::State& s) {
  World& w = TheWorld();
  const LuaFunction callee = w.Compile(kCallee);
  lua_State* L = w.state.L();
  const int ref = callee.RegistryRef();
  for (auto _ : s) {
    for (int i = 0; i < kCalls; ++i) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
      lua_pushnumber(L, i);
      // On failure lua_pcall leaves one error value, which is popped so that the stack does not
      // grow. On success no results were asked for, and nothing remains.
      if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
  }
  s.SetItemsProcessed(s.iterations() * kCalls);
}
BENCHMARK(BM_CallLuaSubject)->Name("binding.call_lua/subject");
BENCHMARK(BM_CallLuaBaseline)->Name("binding.call_lua/baseline");

// 10,000 script objects, each a behaviour holding its script table and functions.
class ScriptObject : public engine::Behaviour {
 public:
  // Passed as the first argument of both functions, so the functions can be shared while each
  // object keeps its own n and m.
  LuaTable self;
  LuaFunction update;
  LuaFunction lateUpdate;

 protected:
  void Update() override { update.Call(self); }
  void LateUpdate() override { lateUpdate.Call(self); }
};

constexpr int kObjects = 10000;
// A Lua table constructor, used after "Class = ". Each frame update raises n by one and late
// copies it to m, so after the third frame both are 3.
const char* kScriptClass =
    "{update = function(self) self.n = self.n + 1 end, "
    "late = function(self) self.m = self.n end}";

void BM_Update10kSubject(benchmark::State& s) {
  engine::Player player(World::Settings());
  LuaState state;
  state.DoString(
      std::string("Class = ") + kScriptClass + " function NewObject() return {n = 0, m = 0} end",
      "bench");
  const LuaTable cls = state.Globals().GetTable("Class");
  const LuaFunction make = state.GetFunction("NewObject");
  // Objects of one script class share its functions, as the baseline does.
  const LuaFunction update = cls.GetFunction("update");
  const LuaFunction late = cls.GetFunction("late");
  for (int i = 0; i < kObjects; ++i) {
    auto* o = engine::GameObject::Create("s")->AddComponent<ScriptObject>();
    o->self = make.CallForTable();
    o->update = update;
    o->lateUpdate = late;
  }
  // One frame runs before the timing starts, so work done only on the first step is not counted.
  player.Step();
  for (auto _ : s)
    player.Step();
  // An item is one object per frame, which stands for two Lua calls: 10,000 objects make 20,000
  // calls per iteration. The baseline counts in the same way.
  s.SetItemsProcessed(s.iterations() * kObjects);
}
void BM_Update10kBaseline(benchmark::State& s) {
  LuaState state;
  lua_State* L = state.L();
  state.DoString(
      std::string("Class = ") + kScriptClass + " function NewObject() return {n = 0, m = 0} end",
      "bench");
  lua_getglobal(L, "Class");
  lua_getfield(L, -1, "update");
  const int update = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getfield(L, -1, "late");
  const int late = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);
  std::vector<int> objects;
  for (int i = 0; i < kObjects; ++i) {
    lua_getglobal(L, "NewObject");
    lua_call(L, 0, 1);
    objects.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
  }
  // Calls one function on every object before the other function gets its turn, so all updates
  // come before the first late update. Function and table are fetched from the registry for each
  // call, then run under lua_pcall.
  const auto pass = [&](int fn) {
    for (const int o : objects) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
      lua_rawgeti(L, LUA_REGISTRYINDEX, o);
      if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
    }
  };
  for (auto _ : s) {
    pass(update);
    pass(late);
  }
  s.SetItemsProcessed(s.iterations() * kObjects);
}
BENCHMARK(BM_Update10kSubject)->Name("binding.update_10k/subject");
BENCHMARK(BM_Update10kBaseline)->Name("binding.update_10k/baseline");

}  // namespace
namespace {
// Does no Lua work: each callback only raises a counter, so the time of BM_EngineLoop10k is that
// of the engine's loop and two trivial virtual calls per object.
class Empty : public engine::Behaviour {
 public:
  int n = 0;

 protected:
  void Update() override { ++n; }
  void LateUpdate() override { ++n; }
};
void BM_EngineLoop10k(benchmark::State& s) {
  engine::Player player(World::Settings());
  for (int i = 0; i < kObjects; ++i)
    engine::GameObject::Create("s")->AddComponent<Empty>();
  player.Step();
  for (auto _ : s)
    player.Step();
}
// For reading update_10k: the engine's frame loop alone over the same number of behaviours.
BENCHMARK(BM_EngineLoop10k)->Name("binding.engine_loop_10k");
}  // namespace
