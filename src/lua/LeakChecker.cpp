// The leak checker behind LuaMemory: what C++ holds in the script heap, and where scripts can
// still reach it from.
#include <string>
#include <unordered_map>
#include <vector>

#include "lua/LuaState.h"
#include "lua/Stack.h"
#include "lua/StateCore.h"

namespace orvo::lua {
namespace {

// Paths from the globals to every table, function and userdata reachable within maxDepth
// levels of table fields ("_G.Game.ui.handlers[3]"). Keyed by the value's address.
class Reachability {
 public:
  // The paths are a snapshot taken here; PathOf only looks them up, so later changes to the script
  // heap do not show.
  Reachability(lua_State* L, int maxDepth) : L_(L) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    Walk(lua_gettop(L), "_G", maxDepth);
    lua_pop(L, 1);
  }

  std::string PathOf(const void* value) const {
    const auto it = paths_.find(value);
    return it == paths_.end() ? std::string() : it->second;
  }

 private:
  static constexpr size_t kMaxVisited = 200000;

  // Depth first, and the first path found for an address wins. The emplace also marks the table as
  // visited, which ends the recursion on cycles such as _G._G. At depth 0 a table gets its path
  // but is not entered: with maxDepth 1 this records _G.Game but does not look inside it.
  void Walk(int table, const std::string& path, int depth) {
    const void* self = lua_topointer(L_, table);
    if (!paths_.emplace(self, path).second || depth <= 0 || paths_.size() > kMaxVisited) return;
    lua_pushnil(L_);
    while (lua_next(L_, table) != 0) {
      const int type = lua_type(L_, -1);
      if (type == LUA_TTABLE || type == LUA_TFUNCTION || type == LUA_TUSERDATA) {
        const std::string child = path + KeyText(-2);
        if (type == LUA_TTABLE) {
          Walk(lua_gettop(L_), child, depth - 1);
        } else {
          paths_.emplace(lua_topointer(L_, -1), child);
        }
      }
      // Drops the value and leaves the key, from which lua_next finds the next entry.
      lua_pop(L_, 1);
    }
  }

  // The type is tested first because lua_tostring turns a number into a string in place, and a
  // changed key would break the lua_next loop in Walk. Number keys lose their fraction: 3 and 3.5
  // both read "[3]". A boolean key reads "[boolean]".
  std::string KeyText(int index) const {
    if (lua_type(L_, index) == LUA_TSTRING) return std::string(".") + lua_tostring(L_, index);
    if (lua_type(L_, index) == LUA_TNUMBER) {
      std::string text = "[";
      text += std::to_string(static_cast<long long>(lua_tonumber(L_, index)));
      return text += "]";
    }
    return std::string("[") + luaL_typename(L_, index) + "]";
  }

  lua_State* L_;
  std::unordered_map<const void*, std::string> paths_;
};

// Runs visit for the cached boxes whose object no longer resolves. The visitor must leave the Lua
// stack as it found it, since the key and value of the running lua_next lie on top.
template <class F>
void ForEachDeadProxy(lua_State* L, F&& visit) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, RegistryOf(L).proxyCache);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1));
    if (box != nullptr && Resolve(box) == nullptr) visit(*box, lua_topointer(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

size_t LuaState::DeadProxyCount() {
  size_t count = 0;
  ForEachDeadProxy(L_, [&count](const ObjectBox&, const void*) { ++count; });
  return count;
}

std::vector<std::string> LuaState::LeakReport(int maxDepth) {
  lua_State* L = L_;
  const Reachability reach(L, maxDepth);
  std::vector<std::string> lines;
  for (const auto& [ref, label] : core_->HeldRefs()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    std::string line =
        (label.empty() ? std::string("held by C++") : label) + ": " + luaL_typename(L, -1);
    const std::string path = reach.PathOf(lua_topointer(L, -1));
    line += path.empty() ? " (not reachable from the globals)" : " at " + path;
    lua_pop(L, 1);
    lines.push_back(std::move(line));
  }
  ForEachDeadProxy(L, [&](const ObjectBox& box, const void* address) {
    const std::string path = reach.PathOf(address);
    lines.push_back(
        "proxy of a destroyed " + box.cls->path +
        (path.empty() ? std::string(" (not reachable from the globals)") : " at " + path));
  });
  return lines;
}

}  // namespace orvo::lua
