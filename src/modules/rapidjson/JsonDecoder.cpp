#include "modules/rapidjson/JsonDecoder.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvo::modules::json {
namespace {

// Values of an open container wait on the Lua stack until it closes, when its exact size is
// known and its table is created once with that size (growing a table rehashes it). A container
// gets its table early only when too many of its values wait, or when the values waiting at all
// levels together pass kMaxWaiting as another container opens, so the Lua stack stays bounded.
constexpr int kMaxPending = 256;
constexpr int kMaxWaiting = 4096;

class LuaBuilder {
 public:
  LuaBuilder(lua_State* L, int objectMeta, int arrayMeta)
      : L_(L), objectMeta_(objectMeta), arrayMeta_(arrayMeta) {}

  bool tooDeep() const { return tooDeep_; }

  bool Null() {
    lua_pushlightuserdata(L_, nullptr);
    return Added();
  }
  bool Bool(bool b) {
    lua_pushboolean(L_, b);
    return Added();
  }
  bool Int(int i) { return Number(i); }
  bool Uint(unsigned u) { return Number(u); }
  bool Int64(std::int64_t i) { return Number(static_cast<double>(i)); }
  bool Uint64(std::uint64_t u) { return Number(static_cast<double>(u)); }
  bool Double(double d) { return Number(d); }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not requested
  bool String(const char* text, rapidjson::SizeType length, bool) {
    lua_pushlstring(L_, text, length);
    return Added();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    lua_pushlstring(L_, text, length);
    ++levels_.back().pending;
    return true;
  }
  bool StartObject() { return Open(true); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(false); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

 private:
  struct Level {
    bool object;
    int base;  // stack index of the table once created, else of the first pending value
    bool created;
    int pending = 0;  // stack slots waiting above base (keys and values)
    int next = 1;     // next array index
  };

  bool Number(double value) {
    lua_pushnumber(L_, value);
    return Added();
  }

  bool Added() {
    if (levels_.empty()) return true;  // the root scalar
    Level& level = levels_.back();
    ++level.pending;
    if (level.pending >= kMaxPending && level.pending % 2 == 0) Flush(level);
    return true;
  }

  bool Open(bool object) {
    if (static_cast<int>(levels_.size()) >= kMaxDecodeDepth) {
      tooDeep_ = true;
      return false;
    }
    if (!levels_.empty() && lua_gettop(L_) - levels_.front().base > kMaxWaiting) {
      Flush(levels_.back());
    }
    if (!lua_checkstack(L_, kMaxPending + 8)) {
      tooDeep_ = true;
      return false;
    }
    levels_.push_back(Level{object, lua_gettop(L_) + 1, false});
    return true;
  }

  bool Close() {
    Level& level = levels_.back();
    Flush(level);
    lua_pushvalue(L_, level.object ? objectMeta_ : arrayMeta_);
    lua_setmetatable(L_, level.base);
    levels_.pop_back();
    return Added();
  }

  // Moves the complete pending entries of `level` into its table, creating it if needed; a key
  // still waiting for its value stays on top.
  void Flush(Level& level) {
    const bool danglingKey = level.object && level.pending % 2 == 1;
    const int entries = level.pending - (danglingKey ? 1 : 0);
    if (level.created && entries == 0) return;
    int first = level.base;  // first pending slot
    if (!level.created) {
      if (level.object) {
        lua_createtable(L_, 0, entries / 2);
      } else {
        lua_createtable(L_, entries, 0);
      }
      lua_insert(L_, level.base);
      level.created = true;
    }
    first = level.base + 1;
    if (level.object) {
      for (int i = 0; i < entries; i += 2) {
        lua_pushvalue(L_, first + i);
        lua_pushvalue(L_, first + i + 1);
        lua_rawset(L_, level.base);
      }
    } else {
      for (int i = 0; i < entries; ++i) {
        lua_pushvalue(L_, first + i);
        lua_rawseti(L_, level.base, level.next++);
      }
    }
    if (danglingKey) {
      lua_pushvalue(L_, first + entries);
      lua_replace(L_, first);
      lua_settop(L_, first);
      level.pending = 1;
    } else {
      lua_settop(L_, level.base);
      level.pending = 0;
    }
  }

  lua_State* L_;
  int objectMeta_;
  int arrayMeta_;
  bool tooDeep_ = false;
  std::vector<Level> levels_;
};

}  // namespace

bool Decode(lua_State* L, std::string_view text, int objectMeta, int arrayMeta,
            std::string* error) {
  const int top = lua_gettop(L);
  LuaBuilder builder(L, objectMeta, arrayMeta);
  // Parsed in place in a private copy: strings are unescaped where they stand instead of
  // through the reader's own buffer, and the copy ends in the NUL the in-place stream stops at.
  std::string copy;
  copy.reserve(text.size() + 1);
  copy.assign(text);
  rapidjson::InsituStringStream stream(copy.data());
  rapidjson::Reader reader;
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseFullPrecisionFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result && stream.Tell() == text.size()) return true;
  lua_settop(L, top);
  // The reader stops at a NUL byte as if the text ended there; whatever follows it is junk.
  // A nesting failure is reported just past the bracket that went too deep; point at it.
  const std::size_t at = result ? stream.Tell() : result.Offset() - (builder.tooDeep() ? 1 : 0);
  const std::string offset = " (" + std::to_string(at) + ")";
  if (result) {
    *error = rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular) + offset;
  } else if (builder.tooDeep()) {
    *error = "Nesting deeper than " + std::to_string(kMaxDecodeDepth) + " levels." + offset;
  } else {
    *error = rapidjson::GetParseError_En(result.Code()) + offset;
  }
  return false;
}

}  // namespace orvo::modules::json
