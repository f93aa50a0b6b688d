/*
 * Shows and changes Lua values for a debugger while the program is stopped. Values are handled on
 * a separate Lua thread, so the stacks of the inspected threads are touched only briefly to read
 * or set variables. The caller registers frames with AddFrame, gets references from Scopes, and
 * expands them with Children; Render hands out further references for nested values. A reference
 * is a position in containers_, and the value behind it is held in a registry table. Clear drops
 * all of this at once, so frame ids and references are valid only until then.
 */
#include "devtools/ValueInspector.h"

#include <algorithm>
#include <cstdio>
#include <lua.hpp>

#include "engine/object/Object.h"
#include "lua/ClassInfo.h"
#include "lua/Stack.h"

namespace orvo::devtools {
namespace {

// Registry table from slot number to pinned value; being in the registry, it keeps those values
// from being collected.
constexpr const char* kValuesKey = "orvo.debugger.values";
constexpr const char* kEnvKey = "orvo.debugger.env";
constexpr const char* kWorkKey = "orvo.debugger.work";
constexpr int kMaxChildren = 2000;
// Counted in bytes, as Lua strings are.
constexpr size_t kMaxString = 400;

// An evaluation's environment: the frame's variables first, then the globals. Assignments to a
// frame variable land in `vals` and are written back to the frame afterwards.
constexpr const char* kEnvScript = R"LUA(
return function(vals, has, G)
  return setmetatable({}, {
    __index = function(_, k) if has[k] then return vals[k] end return G[k] end,
    __newindex = function(_, k, v) if has[k] then vals[k] = v else G[k] = v end end})
end
)LUA";

}  // namespace

// The registry entry for the work thread matters as much as the pointer: a Lua thread that nothing
// in Lua refers to is collected, which would leave work_ dangling.
ValueInspector::ValueInspector(lua_State* L, SourceMap& sources) : sources_(sources) {
  work_ = lua_newthread(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kWorkKey);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kValuesKey);
  // On success the top of the stack is the function that builds an environment. If it cannot be
  // built, the field stays nil and EvaluateIn returns the error of calling nil.
  if (luaL_loadstring(L, kEnvScript) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
    lua_setfield(L, LUA_REGISTRYINDEX, kEnvKey);
  } else {
    lua_pop(L, 1);
  }
}

// Ids start at 1, so the first frame gets 1 and is stored at position 0; FindFrame reverses this
// and returns null for anything outside the range.
int ValueInspector::AddFrame(Frame frame) {
  frames_.push_back(frame);
  return static_cast<int>(frames_.size());
}

const ValueInspector::Frame* ValueInspector::FindFrame(int id) const {
  return id >= 1 && id <= static_cast<int>(frames_.size()) ? &frames_[static_cast<size_t>(id - 1)]
                                                           : nullptr;
}

// Each call appends three new containers, which store the frame's zero-based position, hence
// frameId - 1. An unknown frame gives an empty list.
std::vector<std::pair<std::string, int>> ValueInspector::Scopes(int frameId) {
  std::vector<std::pair<std::string, int>> scopes;
  if (FindFrame(frameId) == nullptr) return scopes;
  containers_.push_back({Container::Kind::Locals, frameId - 1, 0});
  scopes.emplace_back("Locals", static_cast<int>(containers_.size()));
  containers_.push_back({Container::Kind::Upvalues, frameId - 1, 0});
  scopes.emplace_back("Upvalues", static_cast<int>(containers_.size()));
  // A thread made by lua_newthread shares the globals of its creator, so this is the program's own
  // global table.
  lua_pushvalue(work_, LUA_GLOBALSINDEX);
  containers_.push_back({Container::Kind::Value, 0, Pin(-1)});
  lua_pop(work_, 1);
  scopes.emplace_back("Globals", static_cast<int>(containers_.size()));
  return scopes;
}

// Replacing the table releases the pinned values to the collector, and slots count from 1 again.
// Frames, containers and slots must be reset together, since containers refer to the other two by
// number.
void ValueInspector::Clear() {
  frames_.clear();
  containers_.clear();
  pinned_ = 0;
  lua_newtable(work_);
  lua_setfield(work_, LUA_REGISTRYINDEX, kValuesKey);
}

// Stores the value in the registry table and returns its slot, so it can be fetched again after
// the work stack has been cut back.
int ValueInspector::Pin(int index) {
  // A negative index would point at something else once the table is pushed, so it is made
  // absolute: with 5 values on the stack, -1 becomes 5.
  const int absolute = index < 0 ? lua_gettop(work_) + index + 1 : index;
  lua_getfield(work_, LUA_REGISTRYINDEX, kValuesKey);
  lua_pushvalue(work_, absolute);
  lua_rawseti(work_, -2, ++pinned_);
  lua_pop(work_, 1);
  return pinned_;
}

// A string comes back bare, without the quotes and escapes that Render adds.
std::string ValueInspector::Text(int index) {
  if (lua_type(work_, index) == LUA_TSTRING) return lua_tostring(work_, index);
  return Render(index).value;
}

// EvaluateIn leaves exactly one value on success and nothing on failure, so only the success path
// has to restore the stack.
ValueInspector::Result ValueInspector::Evaluate(const Frame* frame, const std::string& expression) {
  const int top = lua_gettop(work_);
  std::string error = EvaluateIn(frame, expression);
  if (!error.empty()) return {{}, error};
  Result result{Render(-1), {}};
  lua_settop(work_, top);
  return result;
}

// Builds the display text of a value without calling its metamethods. For a value that can be
// expanded it also pins the value and adds a container, so containers_ may grow and references
// into it may be invalidated.
ValueInspector::Variable ValueInspector::Render(int index) {
  const int at = index < 0 ? lua_gettop(work_) + index + 1 : index;
  Variable r;
  const int type = lua_type(work_, at);
  r.type = lua_typename(work_, type);
  char address[32];
  std::snprintf(address, sizeof address, "%p", lua_topointer(work_, at));
  switch (type) {
    case LUA_TNIL:
      r.value = "nil";
      break;
    case LUA_TBOOLEAN:
      r.value = lua_toboolean(work_, at) ? "true" : "false";
      break;
    case LUA_TNUMBER: {
      // lua_tostring converts a number in place, so it works on a copy and the inspected value
      // stays a number.
      lua_pushvalue(work_, at);
      r.value = lua_tostring(work_, -1);
      lua_pop(work_, 1);
      break;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(work_, at, &n);
      // A string of 450 bytes shows its first 400 and ends in "\"...", while one of exactly 400 is
      // shown whole.
      std::string text(s, std::min(n, kMaxString));
      r.value = "\"";
      for (const char c : text) {
        if (c == '"' || c == '\\') r.value += '\\';
        if (c == '\n') {
          r.value += "\\n";
          continue;
        }
        r.value += c;
      }
      r.value += n > kMaxString ? "\"..." : "\"";
      break;
    }
    case LUA_TTABLE: {
      const size_t length = lua_objlen(work_, at);
      r.value = length > 0 ? "table (#" + std::to_string(length) + ")" : "table";
      r.value += std::string(" ") + address;
      lua_pushnil(work_);
      // On an empty table lua_next pops the nil and pushes nothing; otherwise it leaves a key and
      // a value, which the next line removes.
      const bool empty = lua_next(work_, at) == 0;
      if (!empty) lua_pop(work_, 2);
      const bool meta = lua_getmetatable(work_, at) != 0;
      if (meta) lua_pop(work_, 1);
      // An empty table without a metatable has nothing to expand and gets no reference.
      if (!empty || meta) {
        containers_.push_back({Container::Kind::Value, 0, Pin(at)});
        r.reference = static_cast<int>(containers_.size());
      }
      break;
    }
    case LUA_TFUNCTION: {
      lua_Debug ar;
      lua_pushvalue(work_, at);
      // The '>' option takes the function from the stack and pops it, hence the copy pushed
      // before.
      lua_getinfo(work_, ">S", &ar);
      if (std::string_view(ar.what) == "C") {
        r.value = std::string("C function ") + address;
      } else {
        // By Lua's convention a source starting with '@' names a file; other chunks, such as code
        // given as a string, are shown by their short source.
        const std::optional<std::string> file =
            ar.source[0] == '@' ? sources_.FileOf(ar.source) : std::nullopt;
        r.value = "function " + (file ? *file : std::string(ar.short_src)) + ":" +
                  std::to_string(ar.linedefined);
      }
      break;
    }
    case LUA_TUSERDATA: {
      const lua::BoxHeader* box = lua::ToBox(work_, at);
      if (box == nullptr) {
        r.value = std::string("userdata ") + address;
        break;
      }
      r.type = box->cls->path;
      if (box->kind == lua::BoxHeader::Kind::Object) {
        // A box can outlive its engine object. Resolve then yields null, and the value is shown as
        // destroyed and cannot be expanded.
        const engine::Object* object = lua::Resolve(static_cast<const lua::ObjectBox*>(box));
        r.value = object == nullptr ? box->cls->path + " (destroyed)"
                                    : box->cls->path + " \"" + object->Name() + "\"";
        if (object != nullptr) {
          containers_.push_back({Container::Kind::Value, 0, Pin(at)});
          r.reference = static_cast<int>(containers_.size());
        }
      } else {
        r.value = box->cls->path;
      }
      break;
    }
    case LUA_TTHREAD:
      r.value = std::string("coroutine ") + address;
      break;
    default:
      r.value = r.type;
  }
  return r;
}

// Returns nullopt for an unknown reference, but an empty list when the container is known and its
// frame can no longer be found.
std::optional<std::vector<ValueInspector::Variable>> ValueInspector::Children(int reference) {
  const int index = reference - 1;
  if (index < 0 || index >= static_cast<int>(containers_.size())) return std::nullopt;
  // A copy, not a reference: Render appends to containers_ while the children are built and may
  // reallocate it.
  const Container container = containers_[static_cast<size_t>(index)];
  std::vector<Variable> children;
  auto variable = [&](const std::string& name, int valueIndex) {
    Variable r = Render(valueIndex);
    r.name = name;
    children.push_back(std::move(r));
  };
  const int top = lua_gettop(work_);
  if (container.kind != Container::Kind::Value) {
    const Frame frame = frames_[static_cast<size_t>(container.frame)];
    lua_Debug ar;
    if (lua_getstack(frame.thread, frame.level, &ar) == 0) return children;
    if (container.kind == Container::Kind::Locals) {
      for (int n = 1;; ++n) {
        // Pushes the local's value on the inspected thread, so it is moved to the work thread at
        // once. A null name ends the list and pushes nothing.
        const char* name = lua_getlocal(frame.thread, &ar, n);
        if (name == nullptr) break;
        lua_xmove(frame.thread, work_, 1);
        // Lua names its internal slots in parentheses, such as "(*temporary)"; they are not
        // variables of the script.
        if (name[0] != '(') variable(name, -1);
        lua_settop(work_, top);
      }
    } else {
      // Pushes the function running in the frame, since upvalues belong to the function and not to
      // the stack level.
      lua_getinfo(frame.thread, "f", &ar);
      lua_xmove(frame.thread, work_, 1);
      const int function = lua_gettop(work_);
      for (int n = 1;; ++n) {
        const char* name = lua_getupvalue(work_, function, n);
        if (name == nullptr) break;
        // Upvalues of C functions have an empty name.
        variable(*name ? name : "?", -1);
        lua_pop(work_, 1);
      }
    }
  } else {
    lua_getfield(work_, LUA_REGISTRYINDEX, kValuesKey);
    lua_rawgeti(work_, -1, container.slot);
    const int value = lua_gettop(work_);
    if (lua_type(work_, value) == LUA_TTABLE) {
      // Array entries first in order, then the other keys sorted by name.
      struct Entry {
        bool array;
        double number;
        std::string name;
        // Position of the original key in the Lua table `keys`. The display name alone could not
        // find the value again, because a key may be a number, a table or another type.
        int key;
      };
      std::vector<Entry> entries;
      lua_newtable(work_);
      const int keys = lua_gettop(work_);
      lua_pushnil(work_);
      int count = 0;
      while (lua_next(work_, value) != 0 && count < kMaxChildren) {
        lua_pop(work_, 1);
        // lua_rawseti pops what it stores, and the key itself must stay on the stack for the next
        // lua_next.
        lua_pushvalue(work_, -1);
        lua_rawseti(work_, keys, ++count);
        Entry e{lua_type(work_, -1) == LUA_TNUMBER, lua_tonumber(work_, -1), {}, count};
        if (lua_type(work_, -1) == LUA_TSTRING) {
          e.name = lua_tostring(work_, -1);
        } else if (e.array) {
          // Converted on a copy, since turning the key into a string in place would confuse
          // lua_next.
          lua_pushvalue(work_, -1);
          e.name = "[" + std::string(lua_tostring(work_, -1)) + "]";
          lua_pop(work_, 1);
        } else {
          e.name = "[" + Render(-1).value + "]";
        }
        entries.push_back(std::move(e));
      }
      if (count >= kMaxChildren) lua_pop(work_, 1);  // the key lua_next left
      // Numbers compare by value, so [9] comes before [10], which a comparison of their names
      // would reverse. Keys 10, "b", 9, "a" are listed as [9], [10], a, b.
      std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.array != y.array) return x.array;
        return x.array ? x.number < y.number : x.name < y.name;
      });
      for (const Entry& e : entries) {
        lua_rawgeti(work_, keys, e.key);
        // Raw access shows what the table itself holds and does not run an __index metamethod.
        lua_rawget(work_, value);
        variable(e.name, -1);
        lua_pop(work_, 1);
      }
      if (lua_getmetatable(work_, value)) {
        variable("(metatable)", -1);
        lua_pop(work_, 1);
      }
    } else if (const lua::BoxHeader* box = lua::ToBox(work_, value);
               box != nullptr && box->kind == lua::BoxHeader::Kind::Object) {
      // Resolved again, because the object may have been destroyed after the box was pinned; then
      // there are no children.
      if (const engine::Object* object = lua::Resolve(static_cast<const lua::ObjectBox*>(box))) {
        // The properties are pushed as Lua values so that they go through Render like any other
        // child.
        lua_pushstring(work_, object->Name().c_str());
        variable("name", -1);
        lua_pushstring(work_, box->cls->path.c_str());
        variable("type", -1);
        lua_pushnumber(work_, static_cast<double>(object->InstanceId()));
        variable("instanceId", -1);
        lua_settop(work_, value);
      }
    }
  }
  lua_settop(work_, top);
  return children;
}

// Copies the frame's variables into a table, runs the code with an environment that reads and
// writes this table before the globals, then copies the values back. On success the stack holds
// one more value than before, the result; on failure it is as it was and the message is returned.
std::string ValueInspector::EvaluateIn(const Frame* frame, const std::string& expression) {
  const int base = lua_gettop(work_);
  // Tried as an expression first, so "x + 1" yields a value; "x = 1" does not compile behind
  // "return " and is compiled as a statement below. The 7 is the length of "return ".
  if (luaL_loadbuffer(work_, ("return " + expression).c_str(), expression.size() + 7, "=eval") !=
      0) {
    lua_pop(work_, 1);
    if (luaL_loadbuffer(work_, expression.c_str(), expression.size(), "=eval") != 0) {
      std::string error = lua_tostring(work_, -1);
      lua_settop(work_, base);
      return error;
    }
  }
  const int chunk = lua_gettop(work_);
  lua_Debug ar;
  // Without a frame, or when its level no longer exists, the code sees only the globals.
  const bool inFrame = frame != nullptr && lua_getstack(frame->thread, frame->level, &ar) != 0;
  lua_newtable(work_);  // vals
  const int vals = lua_gettop(work_);
  // Marks the names that exist in the frame. A variable holding nil leaves no trace in `vals`, and
  // without this table it would be read from, and assigned to, the globals.
  lua_newtable(work_);  // has
  const int has = lua_gettop(work_);
  std::vector<std::pair<std::string, int>> locals;  // name -> last local index of that name
  if (inFrame) {
    for (int n = 1;; ++n) {
      const char* name = lua_getlocal(frame->thread, &ar, n);
      if (name == nullptr) break;
      lua_xmove(frame->thread, work_, 1);
      if (name[0] == '(') {
        lua_pop(work_, 1);
        continue;
      }
      // Locals come in order of declaration, so an inner variable overwrites an outer one of the
      // same name. With x at 1 and again at 3, `vals` holds the value of 3, and `locals` records 3
      // for the write-back.
      lua_setfield(work_, vals, name);
      lua_pushboolean(work_, 1);
      lua_setfield(work_, has, name);
      auto it = std::find_if(locals.begin(), locals.end(),
                             [name](const auto& l) { return l.first == name; });
      if (it == locals.end()) {
        locals.emplace_back(name, n);
      } else {
        it->second = n;
      }
    }
    lua_getinfo(frame->thread, "f", &ar);
    lua_xmove(frame->thread, work_, 1);
    const int function = lua_gettop(work_);
    for (int n = 1;; ++n) {
      const char* name = lua_getupvalue(work_, function, n);
      if (name == nullptr) break;
      // A local hides an upvalue of the same name, as it does in the script.
      lua_getfield(work_, has, name);
      const bool shadowed = lua_toboolean(work_, -1);
      lua_pop(work_, 1);
      if (shadowed || *name == '\0') {
        lua_pop(work_, 1);
        continue;
      }
      lua_setfield(work_, vals, name);
      lua_pushboolean(work_, 1);
      lua_setfield(work_, has, name);
    }
    lua_pop(work_, 1);
  }
  lua_getfield(work_, LUA_REGISTRYINDEX, kEnvKey);
  lua_pushvalue(work_, vals);
  lua_pushvalue(work_, has);
  lua_pushvalue(work_, LUA_GLOBALSINDEX);
  if (lua_pcall(work_, 3, 1, 0) != 0) {
    std::string error = lua_tostring(work_, -1);
    lua_settop(work_, base);
    return error;
  }
  // Sets the environment of this chunk only; the functions of the program keep theirs.
  lua_setfenv(work_, chunk);
  // The call consumes this copy and leaves one result in its place, which is nil for a statement.
  lua_pushvalue(work_, chunk);
  if (lua_pcall(work_, 0, 1, 0) != 0) {
    std::string error = lua_tostring(work_, -1) ? lua_tostring(work_, -1) : "error";
    lua_settop(work_, base);
    return error;
  }
  // Assignments to the frame's locals go back into the frame.
  if (inFrame && lua_getstack(frame->thread, frame->level, &ar) != 0) {
    for (const auto& [name, n] : locals) {
      lua_getfield(work_, vals, name.c_str());
      // lua_setlocal takes the value from the top of the frame's own thread and pops it.
      lua_xmove(work_, frame->thread, 1);
      lua_setlocal(frame->thread, &ar, n);
    }
    lua_getinfo(frame->thread, "f", &ar);
    lua_xmove(frame->thread, work_, 1);
    const int function = lua_gettop(work_);
    for (int n = 1;; ++n) {
      const char* name = lua_getupvalue(work_, function, n);
      if (name == nullptr) break;
      lua_pop(work_, 1);
      // An upvalue hidden by a local is skipped, since `vals` holds the local's value under that
      // name and would overwrite the upvalue with it.
      if (*name == '\0' || std::any_of(locals.begin(), locals.end(),
                                       [name](const auto& l) { return l.first == name; }))
        continue;
      lua_getfield(work_, vals, name);
      // Closures that share this upvalue see the new value too.
      lua_setupvalue(work_, function, n);
    }
    // Removes the function, so the result is on top again for the lines below.
    lua_pop(work_, 1);
  }
  // Leave only the result.
  lua_replace(work_, base + 1);
  // Cuts off the two tables; the result has taken the place of the chunk.
  lua_settop(work_, base + 1);
  return {};
}

// Evaluates the expression, stores the value in the named variable of the container and returns it
// rendered. For locals and upvalues the expression sees the variables of that frame; for fields of
// a table it sees only the globals.
ValueInspector::Result ValueInspector::Assign(int reference, const std::string& name,
                                              const std::string& expression) {
  const int at = reference - 1;
  if (at < 0 || at >= static_cast<int>(containers_.size()))
    return {{}, "no such variables reference"};
  const Container container = containers_[static_cast<size_t>(at)];
  const Frame* frame = container.kind == Container::Kind::Value
                           ? nullptr
                           : &frames_[static_cast<size_t>(container.frame)];
  const int top = lua_gettop(work_);
  std::string error = EvaluateIn(frame, expression);
  if (!error.empty()) return {{}, error};
  const int value = lua_gettop(work_);
  bool done = false;
  if (container.kind != Container::Kind::Value) {
    lua_Debug ar;
    if (lua_getstack(frame->thread, frame->level, &ar) == 0) {
      lua_settop(work_, top);
      return {{}, "the frame is gone"};
    }
    if (container.kind == Container::Kind::Locals) {
      int index = 0;
      for (int n = 1;; ++n) {
        const char* local = lua_getlocal(frame->thread, &ar, n);
        if (local == nullptr) break;
        lua_pop(frame->thread, 1);
        // No break here: the last match wins, which is the innermost variable of that name and the
        // one EvaluateIn reads.
        if (name == local) index = n;
      }
      if (index > 0) {
        lua_pushvalue(work_, value);
        lua_xmove(work_, frame->thread, 1);
        lua_setlocal(frame->thread, &ar, index);
        done = true;
      }
    } else {
      lua_getinfo(frame->thread, "f", &ar);
      lua_xmove(frame->thread, work_, 1);
      const int function = lua_gettop(work_);
      for (int n = 1; !done; ++n) {
        const char* upvalue = lua_getupvalue(work_, function, n);
        if (upvalue == nullptr) break;
        // Only the name is needed; the old value is dropped.
        lua_pop(work_, 1);
        if (name == upvalue) {
          lua_pushvalue(work_, value);
          lua_setupvalue(work_, function, n);
          done = true;
        }
      }
    }
  } else {
    lua_getfield(work_, LUA_REGISTRYINDEX, kValuesKey);
    lua_rawgeti(work_, -1, container.slot);
    const int table = lua_gettop(work_);
    if (lua_type(work_, table) == LUA_TTABLE) {
      // Finds the key by the name Children displays, so "[3]" reaches the number key 3 and not a
      // string.
      lua_pushnil(work_);
      while (!done && lua_next(work_, table) != 0) {
        lua_pop(work_, 1);
        std::string keyName;
        if (lua_type(work_, -1) == LUA_TSTRING) {
          keyName = lua_tostring(work_, -1);
        } else if (lua_type(work_, -1) == LUA_TNUMBER) {
          lua_pushvalue(work_, -1);
          keyName = "[" + std::string(lua_tostring(work_, -1)) + "]";
          lua_pop(work_, 1);
        }
        if (keyName == name) {
          // Copies of key and value, as lua_settable pops both. The traversal key below them is
          // popped separately, because the loop ends without another lua_next.
          lua_pushvalue(work_, -1);
          lua_pushvalue(work_, value);
          lua_settable(work_, table);
          done = true;
          lua_pop(work_, 1);
        }
      }
      if (!done) {  // a new field
        lua_pushstring(work_, name.c_str());
        lua_pushvalue(work_, value);
        lua_settable(work_, table);
        done = true;
      }
    }
  }
  // Reached for an unknown local or upvalue, and for a container that is not a table, such as an
  // engine object, whose properties cannot be set here.
  if (!done) {
    lua_settop(work_, top);
    return {{}, "no variable '" + name + "' here"};
  }
  // Rendered before the stack is cut, while the value is still at its index.
  Result result{Render(value), {}};
  lua_settop(work_, top);
  return result;
}

}  // namespace orvo::devtools
