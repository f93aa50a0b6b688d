#include "modules/rapidjson/JsonDecoder.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <algorithm>
#include <array>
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
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool ParseNumber(const char* p, const char* end, double* out) {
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

// The common case: one pass over the text straight onto the Lua stack, no copy and no reader
// callbacks. It accepts only text the reader accepts, and reads it to the same values; on
// anything it is unsure of (an error, a surrogate escape, an exponent the reader might call too
// big, nesting at the limit) it gives up, and the reader decodes the text again to get the value
// or its exact message and offset. Relies on the NUL after the text: no token contains one.
class FastDecoder {
 public:
  FastDecoder(lua_State* L, std::string_view text, int objectMeta, int arrayMeta)
      : L_(L),
        p_(text.data()),
        end_(text.data() + text.size()),
        objectMeta_(objectMeta),
        arrayMeta_(arrayMeta) {}

  // Pushes the value, or returns false having pushed anything.
  bool Document() {
    SkipSpace();
    if (!Value(0)) return false;
    SkipSpace();
    return p_ == end_;
  }

 private:
  struct Hint {
    int object = 0;
    int array = 0;
  };

  // Bytes that end the plain run of a string: the quote, an escape, a control character.
  static constexpr std::array<bool, 256> kStringStop = [] {
    std::array<bool, 256> stop{};
    for (int c = 0; c < 0x20; ++c)
      stop[static_cast<std::size_t>(c)] = true;
    stop['"'] = true;
    stop['\\'] = true;
    return stop;
  }();

  static bool IsDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

  // Compact text has no space at all, so anything above ' ' leaves at the first test.
  void SkipSpace() {
    while (static_cast<unsigned char>(*p_) <= ' ' &&
           (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
      ++p_;
  }

  bool Value(int depth) {
    switch (*p_) {
      case '{':
        return Object(depth);
      case '[':
        return Array(depth);
      case '"':
        return String();
      case 't':
        return Word("true", 4, [this] { lua_pushboolean(L_, 1); });
      case 'f':
        return Word("false", 5, [this] { lua_pushboolean(L_, 0); });
      case 'n':
        return Word("null", 4, [this] { lua_pushlightuserdata(L_, nullptr); });
      default:
        return Number();
    }
  }

  template <typename Push>
  bool Word(const char* word, int length, Push push) {
    for (int i = 0; i < length; ++i) {
      if (p_[i] != word[i]) return false;  // stops at the NUL at the latest
    }
    p_ += length;
    push();
    return true;
  }

  // Sizes a new table at `depth` like the last one closed there (see kMaxSizeHint).
  Hint& HintAt(int depth) {
    if (hints_.size() <= static_cast<std::size_t>(depth)) hints_.resize(depth + 1);
    return hints_[static_cast<std::size_t>(depth)];
  }

  // A level holds its table and a key; the stack is grown for eight levels at a time.
  bool Open(int depth) {
    constexpr int kLevelsPerCheck = 8;
    ++p_;
    SkipSpace();
    return depth < kMaxDecodeDepth &&
           (depth % kLevelsPerCheck != 0 || lua_checkstack(L_, 3 * kLevelsPerCheck));
  }

  // Scalars are read without the recursive call: most values are.
  bool Member(int depth) {
    if (*p_ == '"') return String();
    if (*p_ == '-' || IsDigit(*p_)) return Number();
    return Value(depth);
  }

  bool Close(int table, int meta) {
    ++p_;
    lua_pushvalue(L_, meta);
    lua_setmetatable(L_, table);
    return true;
  }

  bool Object(int depth) {
    if (!Open(depth)) return false;
    lua_createtable(L_, 0, HintAt(depth).object);
    const int table = lua_gettop(L_);
    int count = 0;
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"' || !String()) return false;
        SkipSpace();
        if (*p_ != ':') return false;
        ++p_;
        SkipSpace();
        if (!Member(depth + 1)) return false;
        lua_rawset(L_, table);
        ++count;
        SkipSpace();
        if (*p_ == '}') break;
        if (*p_ != ',') return false;
        ++p_;
        SkipSpace();
      }
    }
    HintAt(depth).object = std::min(count, kMaxSizeHint);
    return Close(table, objectMeta_);
  }

  bool Array(int depth) {
    if (!Open(depth)) return false;
    lua_createtable(L_, HintAt(depth).array, 0);
    const int table = lua_gettop(L_);
    int count = 0;
    if (*p_ != ']') {
      for (;;) {
        if (!Member(depth + 1)) return false;
        lua_rawseti(L_, table, ++count);
        SkipSpace();
        if (*p_ == ']') break;
        if (*p_ != ',') return false;
        ++p_;
        SkipSpace();
      }
    }
    HintAt(depth).array = std::min(count, kMaxSizeHint);
    return Close(table, arrayMeta_);
  }

  // Strings without escapes are pushed from the text where they stand.
  bool String() {
    const char* const begin = ++p_;
    while (!kStringStop[static_cast<unsigned char>(*p_)])
      ++p_;
    if (*p_ != '"') return EscapedString(begin);
    lua_pushlstring(L_, begin, static_cast<std::size_t>(p_ - begin));
    ++p_;
    return true;
  }

  bool EscapedString(const char* begin) {
    scratch_.assign(begin, p_);
    for (;;) {
      const unsigned char c = static_cast<unsigned char>(*p_++);
      if (c == '"') break;
      if (c < 0x20) return false;
      if (c != '\\') {
        scratch_.push_back(static_cast<char>(c));
        continue;
      }
      switch (*p_++) {
        case '"':
          scratch_.push_back('"');
          break;
        case '\\':
          scratch_.push_back('\\');
          break;
        case '/':
          scratch_.push_back('/');
          break;
        case 'b':
          scratch_.push_back('\b');
          break;
        case 'f':
          scratch_.push_back('\f');
          break;
        case 'n':
          scratch_.push_back('\n');
          break;
        case 'r':
          scratch_.push_back('\r');
          break;
        case 't':
          scratch_.push_back('\t');
          break;
        case 'u':
          if (!Unicode()) return false;
          break;
        default:
          return false;
      }
    }
    lua_pushlstring(L_, scratch_.data(), scratch_.size());
    return true;
  }

  // After "\u": four hex digits, a surrogate pair as one code point, written as UTF-8.
  bool Unicode() {
    unsigned code = 0;
    if (!Hex4(&code)) return false;
    if (code >= 0xD800 && code <= 0xDFFF) {
      unsigned low = 0;
      if (code > 0xDBFF || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!Hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (code < 0x80) {
      scratch_.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      scratch_.push_back(static_cast<char>(0xC0 | (code >> 6)));
      scratch_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      scratch_.push_back(static_cast<char>(0xE0 | (code >> 12)));
      scratch_.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      scratch_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      scratch_.push_back(static_cast<char>(0xF0 | (code >> 18)));
      scratch_.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      scratch_.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      scratch_.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return true;
  }

  bool Hex4(unsigned* code) {
    for (int i = 0; i < 4; ++i, ++p_) {
      const char c = *p_;
      unsigned digit = 0;
      if (IsDigit(c)) {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
      *code = *code * 16 + digit;
    }
    return true;
  }

  // Up to 15 digits without an exponent are converted here, exactly as ParseNumber's fast path
  // does; the rest go through it. The reader calls a number too big when its integer part nears
  // 308 digits or a positive exponent passes 308 (plus the fraction's length); such numbers are
  // left to it.
  bool Number() {
    constexpr std::ptrdiff_t kMaxFastLength = 300;
    constexpr int kMaxExponent = 308;
    constexpr int kMaxFastDigits = 15;
    const char* const begin = p_;
    const bool minus = *p_ == '-';
    if (minus) ++p_;
    const char* const digits = p_;
    std::uint64_t significand = 0;
    if (*p_ == '0') {
      ++p_;
    } else if (IsDigit(*p_)) {
      for (; IsDigit(*p_); ++p_)
        significand = significand * 10 + static_cast<unsigned>(*p_ - '0');
    } else {
      return false;
    }
    int fraction = 0;
    if (*p_ == '.') {
      ++p_;
      if (!IsDigit(*p_)) return false;
      for (; IsDigit(*p_); ++p_, ++fraction)
        significand = significand * 10 + static_cast<unsigned>(*p_ - '0');
    }
    if (*p_ != 'e' && *p_ != 'E' && p_ - digits - (fraction > 0 ? 1 : 0) <= kMaxFastDigits) {
      const double value = static_cast<double>(significand);
      const double scaled = fraction == 0 ? value : value / kPow10[fraction];
      lua_pushnumber(L_, minus ? -scaled : scaled);
      return true;
    }
    if (*p_ == 'e' || *p_ == 'E') {
      ++p_;
      const bool negative = *p_ == '-';
      if (negative || *p_ == '+') ++p_;
      if (!IsDigit(*p_)) return false;
      int exponent = 0;
      for (; IsDigit(*p_); ++p_) {
        if (!negative && (exponent = exponent * 10 + (*p_ - '0')) > kMaxExponent) return false;
      }
    }
    double value = 0;
    if (p_ - begin > kMaxFastLength || !ParseNumber(begin, p_, &value)) return false;
    lua_pushnumber(L_, value);
    return true;
  }

  lua_State* L_;
  const char* p_;
  const char* const end_;
  int objectMeta_;
  int arrayMeta_;
  std::vector<Hint> hints_;  // by depth
  std::string scratch_;      // unescaped string
};

}  // namespace

bool Decode(lua_State* L, std::string_view text, int objectMeta, int arrayMeta,
            std::string* error) {
  const int top = lua_gettop(L);
  if (FastDecoder(L, text, objectMeta, arrayMeta).Document()) return true;
  lua_settop(L, top);
  return DecodeWithReader(L, text, objectMeta, arrayMeta, error);
}

bool DecodeWithReader(lua_State* L, std::string_view text, int objectMeta, int arrayMeta,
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
