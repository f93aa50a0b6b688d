/*
 * Writes a Lua table as protobuf bytes by walking the schema instead of the table. Message looks
 * up each field by name, Field picks the repeated, nested or scalar path, and Value writes the
 * bare payload after its range and type checks. Nested messages and packed arrays are bracketed by
 * BeginLength and EndLength, because their size is known only once the body is written. Table
 * access is raw, so defaults supplied by a metatable are not taken for stored values. Failures are
 * thrown as exceptions naming the field or message, and Encode restores the Lua stack on the way
 * out.
 */
#include "modules/pbc/PbEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "modules/pbc/PbDecoder.h"

namespace orvo::modules::pbc {
namespace {

// Throws a plain runtime_error, not a WireError, so a bad table reaches the script as a raised
// error and not as a false result.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw std::runtime_error("pbc.encode: " + where + ": " + what);
}

[[noreturn]] void FailType(lua_State* L, const PbField& field, int index, const char* expected) {
  Fail(field.fullName, std::string(expected) + " expected, got " + luaL_typename(L, index));
}

class Encoder {
 public:
  Encoder(PbEnv& env, WireWriter& out) : env_(env), L_(env.L()), out_(out) {}

  void Message(const PbMessage& message, int table, int depth) {
    // Also what stops a table that contains itself, which would otherwise recurse without end.
    if (depth > kMaxMessageDepth) {
      Fail(message.fullName, "messages nested deeper than " + std::to_string(kMaxMessageDepth) +
                                 " (is a table inside itself?)");
    }
    if (!lua_checkstack(L_, 8)) Fail(message.fullName, "messages nested too deep");
    env_.PushShape(message);
    const int shape = lua_gettop(L_);
    // Fields go out in number order, as protobuf's own writers do, so equal tables give equal
    // bytes whatever order their keys were added in. Looking each field up by name and then
    // counting the table's keys costs fewer calls than walking the keys and sorting.
    int written = 0;
    for (const PbField& field : message.fields) {
      // Swaps the field's name for its value: the shape supplies the name, and rawget replaces it
      // with what the table holds under it.
      lua_rawgeti(L_, shape, field.index);
      lua_rawget(L_, table);
      const int value = lua_gettop(L_);
      // Only nil counts as absent; a stored false is a value and has to be counted and written.
      if (lua_type(L_, value) != LUA_TNIL) {
        // Counts keys that are present, even if Field then writes nothing because the value is a
        // default. Otherwise the comparison with the key count below would fail for correct
        // tables.
        ++written;
        Field(field, value, depth);
      }
      lua_pop(L_, 1);
    }
    int keys = 0;
    lua_pushnil(L_);
    while (lua_next(L_, table)) {
      lua_pop(L_, 1);
      ++keys;
    }
    // A mistyped key shows up as a surplus: {id = 1, nmae = "x"} has two keys but only one matched
    // field. The slower search for its name runs only in that case.
    if (keys != written) FindUnknownKey(message, table, shape);
    lua_pop(L_, 1);
  }

 private:
  [[noreturn]] void FindUnknownKey(const PbMessage& message, int table, int shape) {
    lua_pushnil(L_);
    while (lua_next(L_, table)) {
      lua_pushvalue(L_, -2);
      lua_rawget(L_, shape);
      // The shape also has numeric keys, from field index to name, so a key such as 1 would be
      // found there. The string test catches it.
      if (lua_type(L_, -3) != LUA_TSTRING || lua_isnil(L_, -1)) UnknownKey(message, -3);
      // Pops the lookup result and the value but keeps the key, which lua_next needs to continue.
      lua_pop(L_, 2);
    }
    // Each key is known now although the counts differed, so the table's contents must have
    // changed between the two walks.
    Fail(message.fullName, "the table changed while it was written");
  }

  [[noreturn]] void UnknownKey(const PbMessage& message, int key) {
    if (lua_type(L_, key) == LUA_TSTRING) {
      Fail(message.fullName, std::string("no field named '") + lua_tostring(L_, key) + "'");
    }
    Fail(message.fullName,
         std::string("field names must be strings, got a ") + luaL_typename(L_, key));
  }

  void Field(const PbField& field, int value, int depth) {
    if (field.repeated) {
      Repeated(field, value, depth);
    } else if (field.type == FieldType::Message) {
      if (!lua_istable(L_, value)) FailType(L_, field, value, "table");
      // Reading an absent sub-message can leave an untouched placeholder in the table; writing it
      // would make the field present for the receiver.
      if (env_.IsUntouchedAbsent(value)) return;
      out_.Tag(static_cast<std::uint32_t>(field.number), kWireLength);
      const std::size_t mark = out_.BeginLength();
      Message(*field.message, value, depth + 1);
      out_.EndLength(mark);
    } else {
      // A value equal to the default is left out, since the reader supplies it anyway, unless the
      // field is marked writeDefault.
      Scalar(field, value, !field.writeDefault);
    }
  }

  void Repeated(const PbField& field, int value, int depth) {
    if (!lua_istable(L_, value)) FailType(L_, field, value, "table");
    const int count = static_cast<int>(lua_objlen(L_, value));
    // Returning before the tag means that an empty array leaves no trace in the output, packed or
    // not.
    if (count == 0) return;
    if (field.packed) {
      // A packed array has one tag and one length for the whole run: {1, 2, 3} in a uint32 field
      // has the body 01 02 03.
      out_.Tag(static_cast<std::uint32_t>(field.number), kWireLength);
      const std::size_t mark = out_.BeginLength();
      for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L_, value, i);
        // A nil hole within the counted length fails the type check instead of being skipped,
        // which would shift the later elements.
        Value(field, lua_gettop(L_));
        lua_pop(L_, 1);
      }
      out_.EndLength(mark);
      return;
    }
    for (int i = 1; i <= count; ++i) {
      lua_rawgeti(L_, value, i);
      const int element = lua_gettop(L_);
      if (field.type == FieldType::Message) {
        if (!lua_istable(L_, element)) FailType(L_, field, element, "table");
        out_.Tag(static_cast<std::uint32_t>(field.number), kWireLength);
        const std::size_t mark = out_.BeginLength();
        Message(*field.message, element, depth + 1);
        out_.EndLength(mark);
      } else {
        // Defaults are written inside arrays: leaving out the 0 of {5, 0, 7} would hand the reader
        // only two elements.
        Scalar(field, element, false);
      }
      lua_pop(L_, 1);
    }
  }

  // Writes tag and value, or nothing when `skipDefault` and the value equals the default.
  void Scalar(const PbField& field, int value, bool skipDefault) {
    if (field.type == FieldType::String || field.type == FieldType::Bytes) {
      String(field, value, skipDefault);
      return;
    }
    if (skipDefault && IsDefault(field, value)) return;
    out_.Tag(static_cast<std::uint32_t>(field.number), field.wire);
    Value(field, value);
  }

  void String(const PbField& field, int value, bool skipDefault) {
    const int type = lua_type(L_, value);
    // Numbers are accepted as text, so 5 is written as "5". The conversion changes only the copy
    // on the stack, not the entry in the script's table.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) FailType(L_, field, value, "string");
    std::size_t length = 0;
    const char* text = lua_tolstring(L_, value, &length);
    if (skipDefault && length == field.defaultString.size() &&
        std::memcmp(text, field.defaultString.data(), length) == 0) {
      return;
    }
    out_.Tag(static_cast<std::uint32_t>(field.number), kWireLength);
    out_.Varint(length);
    out_.Bytes(text, length);
  }

  // Answers false for a value of the wrong type in most cases, which leaves the error report to
  // Value; enum fields raise it from EnumNumber right here.
  bool IsDefault(const PbField& field, int value) {
    switch (field.type) {
      case FieldType::String:
      case FieldType::Bytes: {
        std::size_t length = 0;
        const char* text = lua_tolstring(L_, value, &length);
        return text != nullptr && length == field.defaultString.size() &&
               std::memcmp(text, field.defaultString.data(), length) == 0;
      }
      case FieldType::Bool:
        return lua_isboolean(L_, value) && (lua_toboolean(L_, value) != 0) == field.defaultBool;
      case FieldType::Enum:
        return EnumNumber(field, value) == field.defaultNumber;
      case FieldType::Double:
      case FieldType::Float: {
        // A default of 0 stays distinct from -0, as protobuf's own writers keep it.
        const double number = lua_tonumber(L_, value);
        return number == field.defaultNumber && !std::signbit(number) &&
               lua_type(L_, value) == LUA_TNUMBER;
      }
      default:
        // Compares the truncated number because that is what would be written: 0.5 in an integer
        // field with default 0 counts as the default and is omitted.
        return lua_type(L_, value) == LUA_TNUMBER &&
               std::trunc(lua_tonumber(L_, value)) == field.defaultNumber;
    }
  }

  double Number(const PbField& field, int value) {
    // Numeric strings are refused here, although lua_tonumber alone would convert them.
    if (lua_type(L_, value) != LUA_TNUMBER) FailType(L_, field, value, "number");
    return lua_tonumber(L_, value);
  }

  // An integer field's value, truncated toward zero and checked against [low, high).
  double Integer(const PbField& field, int value, double low, double high,
                 bool highIncluded = false) {
    const double number = std::trunc(Number(field, value));
    // The test is written as a negated range so that NaN, for which each comparison is false, is
    // rejected too. Truncation comes first, so 2147483647.9 still fits an int32 while 2147483648
    // does not.
    if (!(number >= low && (number < high || (highIncluded && number == high)))) {
      Fail(field.fullName,
           "number " + std::to_string(lua_tonumber(L_, value)) + " is out of range");
    }
    return number;
  }

  // 64-bit values travel as doubles, and the largest ones round up to 2^63 or 2^64 on the way
  // in; those are taken as the largest value, so whatever decode gives back encodes again.
  std::int64_t Int64(const PbField& field, int value) {
    constexpr double k2p63 = 9223372036854775808.0;
    const double number = Integer(field, value, -k2p63, k2p63, true);
    // INT64_MAX decodes to the double 2^63, which no int64 can hold, and casting it would be
    // undefined; it is clamped back to INT64_MAX.
    return number >= k2p63 ? INT64_MAX : static_cast<std::int64_t>(number);
  }
  std::uint64_t UInt64(const PbField& field, int value) {
    constexpr double k2p64 = 18446744073709551616.0;
    const double number = Integer(field, value, 0, k2p64, true);
    return number >= k2p64 ? UINT64_MAX : static_cast<std::uint64_t>(number);
  }

  // Accepts a value name or a number. Numbers need not belong to the enum, which matches the
  // decoder leaving unknown ones as numbers.
  std::int32_t EnumNumber(const PbField& field, int value) {
    if (lua_type(L_, value) == LUA_TNUMBER) {
      return static_cast<std::int32_t>(Integer(field, value, -2147483648.0, 2147483648.0));
    }
    if (lua_type(L_, value) != LUA_TSTRING) FailType(L_, field, value, "enum name");
    env_.PushEnumTable(*field.enumType);
    lua_pushvalue(L_, value);
    lua_rawget(L_, -2);
    // Names lead to numbers in this table, so anything else means the name is not defined.
    if (lua_type(L_, -1) != LUA_TNUMBER) {
      Fail(field.fullName, std::string("'") + lua_tostring(L_, value) + "' is not a value of " +
                               field.enumType->fullName);
    }
    const auto number = static_cast<std::int32_t>(lua_tointeger(L_, -1));
    lua_pop(L_, 2);
    return number;
  }

  // Writes the payload without a tag, so Scalar can put a tag before it and packed arrays can
  // string values together.
  void Value(const PbField& field, int value) {
    constexpr double k2p31 = 2147483648.0;
    constexpr double k2p32 = 4294967296.0;
    switch (field.type) {
      case FieldType::Double: {
        const double number = Number(field, value);
        std::uint64_t bits;
        // Copies the bit pattern unchanged, which preserves negative zero and NaN.
        std::memcpy(&bits, &number, sizeof bits);
        out_.Fixed64(bits);
        return;
      }
      case FieldType::Float: {
        // Lua numbers are doubles, so precision beyond a float is lost here: 0.1 is written as the
        // nearest float and decodes slightly different.
        const auto number = static_cast<float>(Number(field, value));
        std::uint32_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        out_.Fixed32(bits);
        return;
      }
      case FieldType::Int32:
        // Negative values are sign-extended to ten bytes, as the wire format requires.
        out_.Varint(static_cast<std::uint64_t>(
            static_cast<std::int64_t>(Integer(field, value, -k2p31, k2p31))));
        return;
      case FieldType::Int64:
        out_.Varint(static_cast<std::uint64_t>(Int64(field, value)));
        return;
      case FieldType::UInt32:
        out_.Varint(static_cast<std::uint64_t>(Integer(field, value, 0, k2p32)));
        return;
      case FieldType::UInt64:
        out_.Varint(UInt64(field, value));
        return;
      case FieldType::SInt32:
        // ZigZag keeps small negatives short: -1 becomes 1 and -3 becomes 5, one byte each, where
        // a plain int32 would take ten.
        out_.Varint(ZigZag(static_cast<std::int64_t>(Integer(field, value, -k2p31, k2p31))));
        return;
      case FieldType::SInt64:
        out_.Varint(ZigZag(Int64(field, value)));
        return;
      case FieldType::Fixed32:
        out_.Fixed32(static_cast<std::uint32_t>(Integer(field, value, 0, k2p32)));
        return;
      case FieldType::Fixed64:
        out_.Fixed64(UInt64(field, value));
        return;
      case FieldType::SFixed32:
        // Goes through the signed type first, because casting a negative double straight to
        // unsigned is undefined; -1 ends as 0xFFFFFFFF.
        out_.Fixed32(static_cast<std::uint32_t>(
            static_cast<std::int32_t>(Integer(field, value, -k2p31, k2p31))));
        return;
      case FieldType::SFixed64:
        out_.Fixed64(static_cast<std::uint64_t>(Int64(field, value)));
        return;
      case FieldType::Bool:
        if (lua_isboolean(L_, value)) {
          out_.Varint(lua_toboolean(L_, value) ? 1 : 0);
        } else {
          out_.Varint(Number(field, value) != 0 ? 1 : 0);
        }
        return;
      case FieldType::Enum:
        // Widened with its sign like an int32, so a negative enum number also takes ten bytes.
        out_.Varint(
            static_cast<std::uint64_t>(static_cast<std::int64_t>(EnumNumber(field, value))));
        return;
      case FieldType::String:
      case FieldType::Bytes: {
        const int type = lua_type(L_, value);
        if (type != LUA_TSTRING && type != LUA_TNUMBER) FailType(L_, field, value, "string");
        std::size_t length = 0;
        const char* text = lua_tolstring(L_, value, &length);
        out_.Varint(length);
        out_.Bytes(text, length);
        return;
      }
      case FieldType::Message:
        break;
    }
    Fail(field.fullName, "unexpected field type");
  }

  PbEnv& env_;
  lua_State* L_;
  WireWriter& out_;
};

}  // namespace

// `index` must be absolute and refer to a table, since values are pushed above it throughout.
// After a failure the bytes already written remain in `out`; the caller has to discard them, as
// EncodeAndPush does by clearing the shared buffer before each use.
void Encode(PbEnv& env, const PbMessage& message, int index, WireWriter& out) {
  lua_State* L = env.L();
  const int top = lua_gettop(L);
  try {
    Encoder(env, out).Message(message, index, 1);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace orvo::modules::pbc
