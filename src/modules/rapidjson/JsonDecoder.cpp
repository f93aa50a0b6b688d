#include "modules/rapidjson/JsonDecoder.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvo::modules::json {
namespace {

// Each container's table is created when it opens and filled as its values arrive. Records in a
// list tend to share their shape, so a new table is sized like the last one closed at the same
// depth (capped, so one huge sibling cannot make every small one huge); a wrong guess only costs
// a rehash.
constexpr int kMaxSizeHint = 64;

// Numbers are converted here rather than by the reader: its full-precision conversion reads
// outside its power table for some long mantissas with large negative exponents (found by the
// fuzz target), and its normal precision is not correctly rounded. The reader has checked the
// syntax of [p, end). A significand of at most 15 digits scaled by a power of ten up to 10^22 is
// one exact operation on exact operands, so correctly rounded; other numbers go through
// from_chars, which rounds correctly too. False when the value overflows a double.
bool ParseNumber(const char* p, const char* end, double* out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* const begin = p;
  const bool minus = *p == '-';
  if (minus) ++p;
  std::uint64_t significand = 0;
  int digits = 0;
  int scale = 0;
  for (; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++digits) {
    significand = significand * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && static_cast<unsigned>(*p - '0') < 10; ++p, ++digits, --scale) {
      significand = significand * 10 + static_cast<unsigned>(*p - '0');
    }
  }
  if (p == end && digits <= 15 && scale >= -22) {
    const double value = static_cast<double>(significand);
    *out = (minus ? -1 : 1) * (scale == 0 ? value : value / kPow10[-scale]);
    return true;
  }
  const std::from_chars_result parsed = std::from_chars(begin, end, *out);
  if (parsed.ec == std::errc() && parsed.ptr == end) return true;
  // Out of range: overflow is an error, underflow reads as zero or a subnormal.
  *out = std::strtod(std::string(begin, end).c_str(), nullptr);
  return !std::isinf(*out);
}

class LuaBuilder {
 public:
  LuaBuilder(lua_State* L, int objectMeta, int arrayMeta)
      : L_(L), objectMeta_(objectMeta), arrayMeta_(arrayMeta) {}

  bool tooDeep() const { return tooDeep_; }
  bool numberTooBig() const { return numberTooBig_; }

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
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    double value = 0;
    if (!ParseNumber(text, text + length, &value)) {
      numberTooBig_ = true;
      return false;
    }
    return Number(value);
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    lua_pushlstring(L_, text, length);
    return Added();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    lua_pushlstring(L_, text, length);
    return true;
  }
  bool StartObject() { return Open(true); }
  bool EndObject(rapidjson::SizeType count) { return Close(count); }
  bool StartArray() { return Open(false); }
  bool EndArray(rapidjson::SizeType count) { return Close(count); }

 private:
  struct Level {
    bool object;
    int table;     // stack index of its table
    int next = 1;  // next array index
  };
  struct Hint {
    int object = 0;
    int array = 0;
  };

  bool Number(double value) {
    lua_pushnumber(L_, value);
    return Added();
  }

  // Moves the value on top into the innermost table (under the key below it, for an object).
  bool Added() {
    if (levels_.empty()) return true;  // the root value
    Level& level = levels_.back();
    if (level.object) {
      lua_rawset(L_, level.table);
    } else {
      lua_rawseti(L_, level.table, level.next++);
    }
    return true;
  }

  bool Open(bool object) {
    const std::size_t depth = levels_.size();
    if (static_cast<int>(depth) >= kMaxDecodeDepth || !lua_checkstack(L_, 4)) {
      tooDeep_ = true;
      return false;
    }
    if (hints_.size() <= depth) hints_.resize(depth + 1);
    const Hint& hint = hints_[depth];
    lua_createtable(L_, object ? 0 : hint.array, object ? hint.object : 0);
    levels_.push_back(Level{object, lua_gettop(L_)});
    return true;
  }

  bool Close(rapidjson::SizeType count) {
    const Level level = levels_.back();
    levels_.pop_back();
    Hint& hint = hints_[levels_.size()];
    (level.object ? hint.object : hint.array) =
        static_cast<int>(std::min<rapidjson::SizeType>(count, kMaxSizeHint));
    lua_pushvalue(L_, level.object ? objectMeta_ : arrayMeta_);
    lua_setmetatable(L_, level.table);
    return Added();
  }

  lua_State* L_;
  int objectMeta_;
  int arrayMeta_;
  bool tooDeep_ = false;
  bool numberTooBig_ = false;
  std::vector<Level> levels_;
  std::vector<Hint> hints_;  // by depth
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
  constexpr unsigned kFlags = rapidjson::kParseInsituFlag | rapidjson::kParseNumbersAsStringsFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result && stream.Tell() == text.size()) return true;
  lua_settop(L, top);
  // The reader stops at a NUL byte as if the text ended there; whatever follows it is junk.
  // A nesting failure is reported just past the bracket that went too deep; point at it.
  const std::size_t at = result ? stream.Tell() : result.Offset() - (builder.tooDeep() ? 1 : 0);
  const std::string offset = " (" + std::to_string(at) + ")";
  if (result) {
    *error = rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular) + offset;
  } else if (builder.numberTooBig()) {
    *error = rapidjson::GetParseError_En(rapidjson::kParseErrorNumberTooBig) + offset;
  } else if (builder.tooDeep()) {
    *error = "Nesting deeper than " + std::to_string(kMaxDecodeDepth) + " levels." + offset;
  } else {
    *error = rapidjson::GetParseError_En(result.Code()) + offset;
  }
  return false;
}

}  // namespace orvo::modules::json
