// What the debugger costs a frame of script updates while no breakpoint is set, and what writing
// a heap snapshot costs against merely walking the same heap.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <lua.hpp>
#include <memory>
#include <string>

#include "devtools/Debugger.h"
#include "lua/HeapSnapshot.h"
#include "lua/LuaState.h"

namespace {

constexpr int kObjects = 10000;

// 10,000 script objects, each updated once per frame through its class's method.
constexpr const char* kGame = R"(
local Mover = {}
Mover.__index = Mover
function Mover:update(dt) self.x = self.x + self.speed * dt end
local objects = {}
for i = 1, 10000 do objects[i] = setmetatable({x = 0, speed = i}, Mover) end
function Frame(dt)
  for i = 1, #objects do objects[i]:update(dt) end
end
)";

// An editor connected to the debugger, configured, with no breakpoint.
class Editor {
 public:
  explicit Editor(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("cannot connect to the debugger");
    Send(R"({"seq":1,"type":"request","command":"initialize","arguments":{}})");
    Send(R"({"seq":2,"type":"request","command":"attach","arguments":{}})");
    Send(R"({"seq":3,"type":"request","command":"configurationDone","arguments":{}})");
  }
  ~Editor() { close(fd_); }

 private:
  void Send(const std::string& json) {
    const std::string frame = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
    if (send(fd_, frame.data(), frame.size(), 0) < 0) throw std::runtime_error("send");
  }
  int fd_ = -1;
};

void RunFrames(benchmark::State& s, bool attached) {
  orvo::lua::LuaState state;
  state.DoString(kGame, "game");
  std::unique_ptr<orvo::devtools::Debugger> debugger;
  std::unique_ptr<Editor> editor;
  if (attached) {
    debugger =
        std::make_unique<orvo::devtools::Debugger>(state, orvo::devtools::Debugger::Options{});
    editor = std::make_unique<Editor>(debugger->Port());
    debugger->WaitForConfiguration();
  }
  const orvo::lua::LuaFunction frame = state.GetFunction("Frame");
  for (int i = 0; i < 20; ++i)
    frame.Call(0.016);  // let the compiler settle
  // The machine is shared: the quickest frame of each run is compared ("metric"), since
  // preemption only ever adds time.
  double quickest = 1e300;
  for (auto _ : s) {
    const auto start = std::chrono::steady_clock::now();
    if (debugger) debugger->Poll();
    frame.Call(0.016);
    quickest = std::min(
        quickest,
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  s.SetItemsProcessed(s.iterations() * kObjects);
  s.counters["metric"] = quickest;
}

void BM_AttachedSubject(benchmark::State& s) {
  RunFrames(s, true);
}
void BM_AttachedBaseline(benchmark::State& s) {
  RunFrames(s, false);
}
BENCHMARK(BM_AttachedSubject)->Name("debug.attached_no_breakpoints/subject")->MinTime(1.0);
BENCHMARK(BM_AttachedBaseline)->Name("debug.attached_no_breakpoints/baseline")->MinTime(1.0);

// A heap of a million tables (a thousand lists of a thousand).
void MakeHeap(orvo::lua::LuaState& state) {
  state.DoString(R"(
heap = {}
for i = 1, 1000 do
  local list = {}
  for j = 1, 1000 do list[j] = {} end
  heap[i] = list
end
)",
                 "heap");
}

// The plain walk: every table reachable from the globals and the registry, once each.
size_t Traverse(lua_State* L) {
  lua_newtable(L);
  const int seen = lua_gettop(L);
  lua_newtable(L);
  const int queue = lua_gettop(L);
  int tail = 0;
  auto add = [&](int index) {
    if (lua_type(L, index) != LUA_TTABLE) return;
    lua_pushvalue(L, index);
    lua_rawget(L, seen);
    const bool known = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (known) return;
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, seen);
    lua_pushvalue(L, index);
    lua_rawseti(L, queue, ++tail);
  };
  add(LUA_GLOBALSINDEX);
  add(LUA_REGISTRYINDEX);
  for (int head = 1; head <= tail; ++head) {
    lua_rawgeti(L, queue, head);
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table) != 0) {
      add(-1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return static_cast<size_t>(tail);
}

void BM_SnapshotSubject(benchmark::State& s) {
  orvo::lua::LuaState state;
  MakeHeap(state);
  const std::string file = "/tmp/orvo-bench-snapshot-" + std::to_string(getpid()) + ".json";
  size_t objects = 0;
  for (auto _ : s)
    objects = orvo::lua::WriteHeapSnapshot(state, file).objects;
  std::remove(file.c_str());
  s.counters["objects"] = static_cast<double>(objects);
}
void BM_SnapshotBaseline(benchmark::State& s) {
  orvo::lua::LuaState state;
  MakeHeap(state);
  size_t objects = 0;
  for (auto _ : s)
    objects = Traverse(state.L());
  s.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_SnapshotSubject)
    ->Name("debug.snapshot_1m/subject")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SnapshotBaseline)
    ->Name("debug.snapshot_1m/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
