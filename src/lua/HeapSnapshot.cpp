/*
 * Walks the Lua heap breadth first from the globals, the references held by C++ and the registry,
 * and streams one JSON row per object found. Add gives each new object the next id, Visit adds
 * what that object references, and Emit writes its row, until no unvisited id is left. An id is
 * both the key in the queue table and the position in nodes_ plus one, so the two must grow
 * together. The first discovery fixes an object's parent, so following parents gives a shortest
 * path from a root.
 */
#include "lua/HeapSnapshot.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "lua/LuaState.h"
#include "lua/Stack.h"
#include "lua/StateCore.h"

namespace orvo::lua {
namespace {

// Rough sizes of LuaJIT's 64-bit objects. The API does not expose the real allocation, so the
// figures are estimates from what it does show (entries, upvalues, userdata length); they are
// good for comparing snapshots, which is what they are for.
constexpr size_t kTableHeader = 64;
constexpr size_t kArraySlot = 8;
constexpr size_t kHashNode = 24;
constexpr size_t kClosureHeader = 40;
constexpr size_t kUpvalue = 8;
constexpr size_t kUserdataHeader = 40;
// Charged per coroutine whatever its stack depth.
constexpr size_t kThread = 512;

// Rounds up the way a hash part grows: 5 gives 8, 8 stays 8, and 0 stays 0 because an empty hash
// part costs nothing.
size_t PowerOfTwoAtLeast(size_t n) {
  size_t p = 1;
  while (p < n)
    p <<= 1;
  return n == 0 ? 0 : p;
}

bool IsIdentifier(std::string_view s) {
  // The casts matter: the ctype functions are undefined for negative values, which a plain char
  // above 127 can be.
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (const char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

void AppendNumber(std::string& out, double value) {
  char buffer[32];
  // The shortest round-trip form of a double fits in 24 characters, so the error code needs no
  // check.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// Integers take the short path: most keys are array indices, and ids, sizes and addresses are
// whole numbers written a million times in a large snapshot.
void AppendInteger(std::string& out, uint64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out += c;
    }
  }
  out += '"';
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

class SnapshotWriter {
 public:
  SnapshotWriter(lua_State* L, const std::string& path) : L_(L), path_(path) {
    // Opened before the walk, so a bad path fails before any work is done.
    file_.reset(std::fopen(path.c_str(), "wb"));
    if (!file_) {
      throw std::runtime_error("cannot write the heap snapshot " + path + ": " +
                               std::strerror(errno));
    }
    out_.reserve(kFlushAt + 4096);
  }

  // Can run once per writer, because it gives up the file at the end.
  HeapSnapshotStats Write(const StateCore& core) {
    lua_checkstack(L_, 16);
    const int top = lua_gettop(L_);
    // Keyed by the object itself, not its address. Both tables hold strong references, so nothing
    // recorded can be collected and have its address reused during the walk.
    lua_newtable(L_);  // seen: value -> id
    seen_ = lua_gettop(L_);
    lua_newtable(L_);  // queue: id -> value
    queue_ = lua_gettop(L_);

    out_ += R"({"format":"orvo-heap-snapshot","version":1,"roots":[)";
    AddRoot(LUA_GLOBALSINDEX, "globals", "_G");
    // These values also sit in the registry table. Seeding them as roots before anything is
    // visited lets them keep their engine label instead of a bare registry index as their edge.
    for (const auto& [ref, label] : core.HeldRefs()) {
      lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
      AddRoot(lua_gettop(L_), "engine",
              "engine(" + (label.empty() ? std::string("held by C++") : label) + ")");
      lua_pop(L_, 1);
    }
    AddRoot(LUA_REGISTRYINDEX, "registry", "registry");
    out_ += R"(],"fields":["id","addr","type","size","parent","edge"],"objects":[)";

    // The size is read again on each pass because Visit appends to nodes_. Ids start at 1, leaving
    // 0 to mean "no parent" for roots.
    for (size_t id = 1; id <= nodes_.size(); ++id) {
      lua_rawgeti(L_, queue_, static_cast<int>(id));
      const size_t size = Visit(lua_gettop(L_), static_cast<uint32_t>(id));
      lua_pop(L_, 1);
      Emit(id, size);
      Flush(false);
    }
    out_ += "]}\n";
    Flush(true);
    lua_settop(L_, top);
    // Closing writes the last buffered bytes and can fail, so the result is checked here. The
    // release keeps the deleter from closing the file twice.
    if (std::fclose(file_.release()) != 0) {
      throw std::runtime_error("cannot write the heap snapshot " + path_ + ": " +
                               std::strerror(errno));
    }
    return stats_;
  }

 private:
  static constexpr size_t kFlushAt = 1 << 20;

  // The parent is an id, 0 for a root, and the edge is the text that leads from it to this object.
  struct Node {
    const void* address;
    uint32_t parent;
    int type;
    std::string edge;
  };

  void AddRoot(int index, const char* kind, const std::string& name) {
    // Add reports nothing, so an unchanged count is the sign that it recorded no node. That also
    // covers held values that are no objects, such as strings.
    const size_t before = nodes_.size();
    Add(index, 0, name);
    if (nodes_.size() == before) return;  // already reached from an earlier root
    if (roots_++ > 0) out_ += ',';
    out_ += R"({"id":)";
    AppendInteger(out_, nodes_.size());
    out_ += R"(,"kind":")";
    out_ += kind;
    out_ += R"(","name":)";
    AppendJsonString(out_, name);
    out_ += '}';
  }

  // Records the value at `index` as reached from `parent` through `edge`, unless it is no
  // object of interest or already recorded.
  void Add(int index, uint32_t parent, std::string edge) {
    const int type = lua_type(L_, index);
    if (type != LUA_TTABLE && type != LUA_TFUNCTION && type != LUA_TUSERDATA &&
        type != LUA_TTHREAD) {
      return;
    }
    // The index must be absolute or a pseudo-index, since a negative one would point elsewhere
    // after this push. Raw access keeps metamethods from running.
    lua_pushvalue(L_, index);
    lua_rawget(L_, seen_);
    const bool known = !lua_isnil(L_, -1);
    lua_pop(L_, 1);
    if (known) return;
    // Ids are dense, so this is also the position the node takes in nodes_, plus one.
    const auto id = static_cast<int>(nodes_.size() + 1);
    lua_pushvalue(L_, index);
    lua_pushinteger(L_, id);
    lua_rawset(L_, seen_);
    lua_pushvalue(L_, index);
    lua_rawseti(L_, queue_, id);
    nodes_.push_back({lua_topointer(L_, index), parent, type, std::move(edge)});
  }

  // Examples: the key name gives .name, "my key" gives ["my key"], 3 gives [3], and a table used
  // as a key gives [table].
  std::string KeyEdge(int key) const {
    switch (lua_type(L_, key)) {
      case LUA_TSTRING: {
        size_t n = 0;
        // Called for string keys only: on a number it would convert the key in place and confuse
        // the lua_next loop in VisitTable.
        const char* s = lua_tolstring(L_, key, &n);
        const std::string_view text(s, n);
        if (IsIdentifier(text)) return "." + std::string(text);
        std::string edge = "[\"";
        edge.append(text.substr(0, 40));
        if (n > 40) edge += "...";
        return edge += "\"]";
      }
      case LUA_TNUMBER: {
        std::string edge = "[";
        // The range test comes first because casting a negative, huge or NaN double to an integer
        // is undefined. Below 2^53 doubles hold whole numbers exactly; -1 and 2.5 take the other
        // path.
        const double n = lua_tonumber(L_, key);
        if (n >= 0 && n < 9007199254740992.0 &&
            n == static_cast<double>(static_cast<uint64_t>(n))) {
          AppendInteger(edge, static_cast<uint64_t>(n));
        } else {
          AppendNumber(edge, n);
        }
        return edge += "]";
      }
      case LUA_TBOOLEAN:
        return lua_toboolean(L_, key) ? "[true]" : "[false]";
      default:
        return std::string("[") + lua_typename(L_, lua_type(L_, key)) + "]";
    }
  }

  void AddMetatable(int index, uint32_t id) {
    // Pushes nothing when there is no metatable, hence the pop inside the branch.
    if (lua_getmetatable(L_, index)) {
      Add(lua_gettop(L_), id, "(metatable)");
      lua_pop(L_, 1);
    }
  }

  void AddEnvironment(int index, uint32_t id) {
    lua_getfenv(L_, index);
    Add(lua_gettop(L_), id, "(env)");
    lua_pop(L_, 1);
  }

  // Adds what the object at `index` references; returns its estimated size.
  size_t Visit(int index, uint32_t id) {
    switch (lua_type(L_, index)) {
      case LUA_TTABLE:
        return VisitTable(index, id);
      case LUA_TFUNCTION: {
        size_t upvalues = 0;
        for (int n = 1;; ++n) {
          // Returns null without pushing once n passes the last upvalue. C functions have upvalues
          // with empty names, shown as "?".
          const char* name = lua_getupvalue(L_, index, n);
          if (name == nullptr) break;
          ++upvalues;
          Add(lua_gettop(L_), id, std::string("(upvalue ") + (*name ? name : "?") + ")");
          lua_pop(L_, 1);
        }
        AddEnvironment(index, id);
        return kClosureHeader + kUpvalue * upvalues;
      }
      case LUA_TUSERDATA:
        AddMetatable(index, id);
        AddEnvironment(index, id);
        return kUserdataHeader + lua_objlen(L_, index);
      case LUA_TTHREAD:
        VisitThread(lua_tothread(L_, index), id);
        return kThread;
      default:
        return 0;
    }
  }

  size_t VisitTable(int index, uint32_t id) {
    AddMetatable(index, id);
    // The raw length, without __len; it stands for the array part in the estimate.
    const size_t border = lua_objlen(L_, index);
    size_t entries = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      ++entries;
      const int value = lua_gettop(L_);
      const int key = value - 1;
      const int valueType = lua_type(L_, value);
      // Add would reject other values too, but testing here avoids building an edge string for
      // each plain one.
      if (valueType == LUA_TTABLE || valueType == LUA_TFUNCTION || valueType == LUA_TUSERDATA ||
          valueType == LUA_TTHREAD) {
        Add(value, id, KeyEdge(key));
      }
      const int keyType = lua_type(L_, key);
      if (keyType == LUA_TTABLE || keyType == LUA_TFUNCTION || keyType == LUA_TUSERDATA ||
          keyType == LUA_TTHREAD) {
        Add(key, id, "(key)");
      }
      // Drops the value and leaves the key, which lua_next needs to find the next entry.
      lua_pop(L_, 1);
    }
    // Ten array items and three named fields give 13 entries and border 10, so 3 hashed entries,
    // rounded to 4 nodes: 64 + 80 + 96 = 240 bytes. With holes the border can exceed the entries,
    // and the unsigned subtraction would wrap.
    const size_t hashed = entries > border ? entries - border : 0;
    return kTableHeader + kArraySlot * border + kHashNode * PowerOfTwoAtLeast(hashed);
  }

  // The locals and functions of a coroutine's frames (the running thread's too).
  void VisitThread(lua_State* thread, uint32_t id) {
    if (thread == nullptr) return;
    lua_Debug ar;
    for (int level = 0; lua_getstack(thread, level, &ar) != 0; ++level) {
      // The debug calls push onto the inspected thread's own stack, so the room is needed there,
      // not on L_.
      if (!lua_checkstack(thread, 2)) return;
      lua_getinfo(thread, "f", &ar);
      // When the thread is L_ itself this does nothing, and the value is already on top.
      lua_xmove(thread, L_, 1);
      Add(lua_gettop(L_), id, "(frame " + std::to_string(level) + ")");
      lua_pop(L_, 1);
      for (int n = 1;; ++n) {
        const char* name = lua_getlocal(thread, &ar, n);
        if (name == nullptr) break;
        lua_xmove(thread, L_, 1);
        Add(lua_gettop(L_), id, std::string("(local ") + name + ")");
        lua_pop(L_, 1);
      }
    }
  }

  void Emit(size_t id, size_t size) {
    // Taken after Visit has returned, since its additions may reallocate nodes_.
    Node& node = nodes_[id - 1];
    if (id > 1) out_ += ',';
    out_ += '[';
    AppendInteger(out_, id);
    out_ += ',';
    AppendInteger(out_, reinterpret_cast<uintptr_t>(node.address));
    out_ += ",\"";
    out_ += lua_typename(L_, node.type);
    out_ += "\",";
    AppendInteger(out_, size);
    out_ += ',';
    AppendInteger(out_, node.parent);
    out_ += ',';
    AppendJsonString(out_, node.edge);
    out_ += ']';
    // Swapping frees the text, where clear() would keep its capacity; nodes_ itself keeps a node
    // for each object until the end.
    std::string().swap(node.edge);
    ++stats_.objects;
    stats_.bytes += size;
  }

  void Flush(bool always) {
    if (!always && out_.size() < kFlushAt) return;
    // A short count means a write error, such as a full disk.
    if (std::fwrite(out_.data(), 1, out_.size(), file_.get()) != out_.size()) {
      throw std::runtime_error("cannot write the heap snapshot " + path_ + ": " +
                               std::strerror(errno));
    }
    out_.clear();
  }

  lua_State* L_;
  std::string path_;
  std::unique_ptr<FILE, FileCloser> file_;
  std::string out_;
  std::vector<Node> nodes_;
  int seen_ = 0;
  int queue_ = 0;
  int roots_ = 0;
  HeapSnapshotStats stats_;
};

}  // namespace

HeapSnapshotStats WriteHeapSnapshot(LuaState& state, const std::string& path) {
  lua_State* L = state.L();
  const int top = lua_gettop(L);
  try {
    SnapshotWriter writer(L, path);
    return writer.Write(*state.Core());
  } catch (...) {
    // The walk can throw with its tables and a visited value still pushed; the caller gets its
    // stack back as it was.
    lua_settop(L, top);
    throw;
  }
}

}  // namespace orvo::lua
