/*
 * Turns a Lua value into JSON text, compact or pretty depending on the options. Encode picks the
 * RapidJSON writer type and Walk runs a Walker over the value, which recurses through nested
 * tables and sends each piece to a writer filling one buffer. The Lua stack is shared by all
 * levels, and the type key that Walk pushes first must stay in its slot for the whole walk. A
 * problem travels up as an EncodeError that gathers the path on its way; Walk restores the stack
 * and rethrows it as a std::runtime_error. The consumer is called only after the whole value has
 * been written.
 */
#include "modules/rapidjson/JsonEncoder.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "modules/rapidjson/JsonNumber.h"

namespace orvo::modules::json {
namespace {

// Carries the problem outwards; each table level adds its key so the message can say where.
class EncodeError {
 public:
  explicit EncodeError(std::string problem) : problem_(std::move(problem)) {}
  void AddKey(std::string_view key) { path_.emplace_back(key); }
  // The brackets are what tells an index step from a key when the message is built.
  void AddIndex(std::size_t index) { path_.push_back("[" + std::to_string(index) + "]"); }
  std::string Message() const;

 private:
  std::string problem_;
  std::vector<std::string> path_;  // innermost first
};

bool IsIdentifier(std::string_view key) {
  if (key.empty() || std::isdigit(static_cast<unsigned char>(key[0]))) return false;
  return std::all_of(key.begin(), key.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// Reads the path from its back, so the outermost step comes first: "name", "[2]", "items" prints
// as items[2].name.
std::string EncodeError::Message() const {
  constexpr std::size_t kShown = 10;  // a cycle would otherwise print max_depth steps
  std::string where;
  const std::size_t shown = std::min(path_.size(), kShown);
  for (std::size_t i = 0; i < shown; ++i) {
    const std::string& step = path_[path_.size() - 1 - i];
    // An empty key yields its NUL terminator here and ends up in the quoted form.
    if (step[0] == '[') {
      where += step;
    } else if (IsIdentifier(step)) {
      if (!where.empty()) where += '.';
      where += step;
    } else {
      where += "[\"" + step + "\"]";
    }
  }
  if (path_.size() > shown) where += "... (" + std::to_string(path_.size() - shown) + " more)";
  return "rapidjson.encode: " + problem_ + (where.empty() ? " at the top level" : " at " + where);
}

template <typename Writer>
class Walker {
 public:
  // `typeKey` must be an absolute index, since the stack grows during the walk. The writer and
  // options are borrowed and must outlive the walker.
  Walker(lua_State* L, Writer& writer, const EncodeOptions& options, int typeKey)
      : L_(L), writer_(writer), options_(options), typeKey_(typeKey) {}

  // Writes the value at the absolute `index`, found inside `depth` tables.
  void Value(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNIL:
        writer_.Null();
        return;
      case LUA_TBOOLEAN:
        writer_.Bool(lua_toboolean(L_, index) != 0);
        return;
      case LUA_TNUMBER:
        Number(lua_tonumber(L_, index));
        return;
      case LUA_TSTRING: {
        std::size_t length = 0;
        // Reached for real strings only, so lua_tolstring converts nothing in place. The explicit
        // length keeps embedded NULs.
        const char* text = lua_tolstring(L_, index, &length);
        writer_.String(text, static_cast<rapidjson::SizeType>(length));
        return;
      }
      case LUA_TTABLE:
        Table(index, depth + 1);
        return;
      case LUA_TLIGHTUSERDATA:
        if (lua_touserdata(L_, index) == nullptr) {
          writer_.Null();
          return;
        }
        throw EncodeError("cannot encode a light userdata other than rapidjson.null");
      default:
        throw EncodeError(std::string("cannot encode a ") + lua_typename(L_, lua_type(L_, index)));
    }
  }

 private:
  // MarkedObject and Unmarked differ only for an empty table, where a mark forces {}.
  enum class Kind { Array, MarkedObject, Unmarked };

  void Number(double value) {
    if (std::isnan(value)) throw EncodeError("cannot encode NaN");
    if (std::isinf(value)) throw EncodeError("cannot encode an infinite number");
    // Below 2^53 whole doubles are exact integers and print without a fraction, so 3.0 gives 3.
    // NaN and infinity are already gone, which keeps the cast defined.
    if (std::fabs(value) < 9007199254740992.0 && value == std::floor(value)) {
      writer_.Int64(static_cast<std::int64_t>(value));
      return;
    }
    char text[kNumberBufferSize];
    const std::size_t length = FormatNumber(value, text);
    writer_.RawValue(text, length, rapidjson::kNumberType);
  }

  void Table(int index, int level) {
    // The outermost table is level 1, so a max_depth of 0 still lets scalars through but refuses
    // every table. This is also what ends the recursion on a cycle.
    if (level > options_.maxDepth) {
      throw EncodeError("nesting deeper than max_depth " + std::to_string(options_.maxDepth) +
                        " (is a table inside itself?)");
    }
    // Lua does not grow its stack for C code by itself. A level holds at most a key and a value
    // while its child is written, and Classify needs two slots for a moment.
    if (!lua_checkstack(L_, 4)) throw EncodeError("nesting too deep for the Lua stack");
    const Kind kind = Classify(index);
    if (kind == Kind::Array) {
      Array(index, lua_objlen(L_, index), level);
    } else if (options_.sortKeys) {
      SortedObject(index, level, kind == Kind::MarkedObject);
    } else {
      Object(index, level, kind == Kind::MarkedObject);
    }
  }

  // A string under the type key in the metatable decides first: "array" means an array even when
  // empty, any other string an object. Without one, a nonzero length makes an array, so {1, 2, x =
  // 3} is written as [1,2] and x is left out.
  Kind Classify(int index) {
    if (lua_getmetatable(L_, index)) {
      lua_pushvalue(L_, typeKey_);
      lua_rawget(L_, -2);
      if (lua_type(L_, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* mark = lua_tolstring(L_, -1, &length);
        const bool array = length == 5 && std::memcmp(mark, "array", 5) == 0;
        // Drops the mark and the metatable together, after the comparison, because `mark` points
        // into the Lua string.
        lua_pop(L_, 2);
        return array ? Kind::Array : Kind::MarkedObject;
      }
      lua_pop(L_, 2);
    }
    return lua_objlen(L_, index) > 0 ? Kind::Array : Kind::Unmarked;
  }

  void Array(int index, std::size_t length, int level) {
    writer_.StartArray();
    for (std::size_t i = 1; i <= length; ++i) {
      // A hole inside the length reads as nil and is written as null, which keeps later elements
      // at their positions.
      lua_rawgeti(L_, index, static_cast<int>(i));
      try {
        Value(lua_gettop(L_), level);
      } catch (EncodeError& e) {
        // The exception is caught by reference and rethrown as the same object, so each level's
        // step is kept, innermost first.
        e.AddIndex(i);
        throw;
      }
      lua_pop(L_, 1);
    }
    writer_.EndArray();
  }

  void Empty(bool marked) {
    if (options_.emptyTableAsArray && !marked) {
      writer_.StartArray();
      writer_.EndArray();
    } else {
      writer_.StartObject();
      writer_.EndObject();
    }
  }

  // `key` must stay valid until Value returns, as the error path still reads it. Object keeps it
  // on the Lua stack, SortedObject in its vector.
  void Member(const char* key, std::size_t length, int valueIndex, int level) {
    writer_.Key(key, static_cast<rapidjson::SizeType>(length));
    try {
      Value(valueIndex, level);
    } catch (EncodeError& e) {
      e.AddKey(std::string_view(key, length));
      throw;
    }
  }

  void Object(int index, int level, bool marked) {
    lua_pushnil(L_);
    // This first step doubles as the emptiness test; when it returns 0 it has already popped the
    // nil.
    if (!lua_next(L_, index)) {
      Empty(marked);
      return;
    }
    writer_.StartObject();
    do {
      // Keys of other types are skipped. Testing the type first matters, since lua_tolstring would
      // turn a number key into a string in place and confuse lua_next.
      if (lua_type(L_, -2) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* key = lua_tolstring(L_, -2, &length);
        Member(key, length, lua_gettop(L_), level);
      }
      // Pops the value only; lua_next needs the key to continue.
      lua_pop(L_, 1);
    } while (lua_next(L_, index));
    writer_.EndObject();
  }

  // Keys are copied: fetching values by key allocates, and a collection step could run finalizers
  // that change the table while we walk it.
  void SortedObject(int index, int level, bool marked) {
    std::vector<std::string> keys;
    bool empty = true;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      // Set by any key, so a table with only non-string keys becomes {} here as it does in Object.
      empty = false;
      if (lua_type(L_, -2) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* key = lua_tolstring(L_, -2, &length);
        keys.emplace_back(key, length);
      }
      lua_pop(L_, 1);
    }
    if (empty) {
      Empty(marked);
      return;
    }
    std::sort(keys.begin(), keys.end());  // std::string compares as unsigned bytes
    writer_.StartObject();
    for (const std::string& key : keys) {
      lua_pushlstring(L_, key.data(), key.size());
      lua_rawget(L_, index);
      // The value is fetched anew, so a key that has vanished since the first pass is left out.
      if (!lua_isnil(L_, -1)) Member(key.data(), key.size(), lua_gettop(L_), level);
      lua_pop(L_, 1);
    }
    writer_.EndObject();
  }

  lua_State* L_;
  Writer& writer_;
  const EncodeOptions& options_;
  int typeKey_;
};

template <typename Writer>
void Walk(lua_State* L, int index, const EncodeOptions& options,
          const std::function<void(std::string_view)>& consume) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  // Pushed once, so Classify can copy it from its slot for each table instead of creating the
  // string again.
  lua_pushliteral(L, "__jsontype");
  const int typeKey = lua_gettop(L);
  std::string failure;
  try {
    Walker<Writer>(L, writer, options, typeKey).Value(index, 0);
  } catch (const EncodeError& e) {
    failure = e.Message();
  }
  // Removes the type key and whatever an interrupted walk left above it, so the stack is back to
  // its starting height before the throw or the consumer.
  lua_settop(L, typeKey - 1);
  if (!failure.empty()) throw std::runtime_error(failure);
  // The view points into the local buffer, so the consumer must copy what it wants to keep.
  consume(std::string_view(buffer.GetString(), buffer.GetSize()));
}

bool BoolOption(lua_State* L, int index, const char* name) {
  lua_getfield(L, index, name);
  // Lua truthiness applies: a missing option is false, while 0 and "" count as true.
  const bool value = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return value;
}

}  // namespace

EncodeOptions ReadEncodeOptions(lua_State* L, int index) {
  EncodeOptions options;
  if (lua_isnoneornil(L, index)) return options;
  if (!lua_istable(L, index)) {
    throw std::runtime_error(std::string("rapidjson: options must be a table, got ") +
                             luaL_typename(L, index));
  }
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  options.pretty = BoolOption(L, index, "pretty");
  options.sortKeys = BoolOption(L, index, "sort_keys");
  options.emptyTableAsArray = BoolOption(L, index, "empty_table_as_array");
  lua_getfield(L, index, "max_depth");
  if (!lua_isnil(L, -1)) {
    // The type itself is tested, so a numeric string such as "5" is refused rather than converted.
    if (lua_type(L, -1) != LUA_TNUMBER) {
      lua_pop(L, 1);
      throw std::runtime_error("rapidjson: option max_depth must be a number");
    }
    const double depth = lua_tonumber(L, -1);
    // NaN would pass through the clamp, and casting it to int is undefined.
    if (std::isnan(depth)) {
      lua_pop(L, 1);
      throw std::runtime_error("rapidjson: option max_depth must be a number");
    }
    // Clamped as a double, before the cast, so 1e300 becomes kMaxDepthLimit instead of overflowing
    // an int; -3 becomes 0.
    options.maxDepth = static_cast<int>(std::clamp(depth, 0.0, double{kMaxDepthLimit}));
  }
  lua_pop(L, 1);
  return options;
}

void Encode(lua_State* L, int index, const EncodeOptions& options,
            const std::function<void(std::string_view)>& consume) {
  // Walk pushes the type key before it reads the value, after which a relative index would name
  // another slot.
  index = index < 0 ? lua_gettop(L) + index + 1 : index;
  if (options.pretty) {
    Walk<rapidjson::PrettyWriter<rapidjson::StringBuffer>>(L, index, options, consume);
  } else {
    Walk<rapidjson::Writer<rapidjson::StringBuffer>>(L, index, options, consume);
  }
}

}  // namespace orvo::modules::json
