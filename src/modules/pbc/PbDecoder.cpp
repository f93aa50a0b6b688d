/*
 * Walks protobuf bytes once and builds the matching Lua table as it goes. Decode creates the outer
 * table, and Fill reads key after key, finds the field by number and hands the payload to the
 * reader for scalars, sub-messages or repeated values, recursing for nested messages. Field names
 * come from the message's shape table on the Lua stack, so each handler starts with the name on
 * top and must leave the stack as it was before that name. Errors are thrown through the reader,
 * and Decode restores the stack before passing them on.
 */
#include "modules/pbc/PbDecoder.h"

#include <cstdint>
#include <cstring>

namespace orvo::modules::pbc {
namespace {

class Decoder {
 public:
  explicit Decoder(PbEnv& env) : env_(env), L_(env.L()) {}

  // Decodes the fields of `message` from `in` into the table at the absolute `table`.
  void Fill(const PbMessage& message, WireReader in, int table, int depth) {
    // Bounds the recursion: the outer message is depth 1, so 100 levels are accepted and the 101st
    // fails.
    if (depth > kMaxMessageDepth) in.Fail("messages nested too deep");
    // Each level keeps its shape table, a name and partly built values on the Lua stack, so room
    // is reserved anew per level.
    if (!lua_checkstack(L_, 8)) in.Fail("messages nested too deep");
    env_.PushShape(message);
    const int shape = lua_gettop(L_);
    while (!in.done()) {
      const std::uint64_t key = in.Varint();
      // A key holds the field number above three bits of wire type: key 18 is number 2 with wire
      // type 2.
      const std::uint64_t number = key >> 3;
      const auto wire = static_cast<std::uint32_t>(key & 7);
      // The limit is 2^29 - 1. Checking the 64-bit value first matters, because the narrowing cast
      // below could otherwise turn a huge number into a known field's.
      if (number == 0 || number > 536870911) in.Fail("invalid field number");
      const PbField* field = message.Find(static_cast<std::uint32_t>(number));
      if (field == nullptr) {
        Skip(in, wire);
        continue;
      }
      lua_rawgeti(L_, shape, field->index);  // the field's name
      // Repeated fields check the wire type themselves, since a packed run arrives with a
      // different one from a single value.
      if (field->repeated) {
        Repeated(*field, in, wire, table, depth);
      } else if (wire != field->wire) {
        in.Fail("wrong wire type");
      } else if (field->type == FieldType::Message) {
        SubMessage(*field, in, table, depth);
      } else {
        Scalar(*field, in);
        // A scalar that occurs again overwrites the earlier value, so the last one wins.
        lua_rawset(L_, table);
      }
    }
    lua_pop(L_, 1);
    // The metatable goes on last; the raw accesses above never consult it, so defaults cannot be
    // mistaken for decoded values.
    env_.PushMeta(message);
    lua_setmetatable(L_, table);
  }

 private:
  // A sub-message seen twice merges into the first, as protobuf parsers do. Name on top.
  void SubMessage(const PbField& field, WireReader& in, int table, int depth) {
    lua_pushvalue(L_, -1);
    lua_rawget(L_, table);
    if (!lua_istable(L_, -1)) {
      lua_pop(L_, 1);
      lua_createtable(L_, 0, 4);
      // Copies of name and table are pushed for rawset to consume, leaving the originals in place
      // for Fill and the final pop.
      lua_pushvalue(L_, -2);
      lua_pushvalue(L_, -2);
      lua_rawset(L_, table);
    }
    // Length cuts out a reader for just this payload, so the nested message cannot read into the
    // fields that follow it.
    Fill(*field.message, in.Length(), lua_gettop(L_), depth + 1);
    lua_pop(L_, 2);
  }

  // Appends one value, or a packed run of values, to the field's array. Name on top.
  void Repeated(const PbField& field, WireReader& in, std::uint32_t wire, int table, int depth) {
    lua_pushvalue(L_, -1);
    lua_rawget(L_, table);
    if (!lua_istable(L_, -1)) {
      lua_pop(L_, 1);
      lua_createtable(L_, 4, 0);
      lua_pushvalue(L_, -2);
      lua_pushvalue(L_, -2);
      lua_rawset(L_, table);
    }
    const int array = lua_gettop(L_);
    // Values go after those already stored, because a field's elements may be spread over the
    // input: after a run of three, a second run of two fills slots 4 and 5.
    int next = static_cast<int>(lua_objlen(L_, array)) + 1;
    // Both forms are accepted for a packable field, whichever one the schema asks for.
    if (field.packable && wire == kWireLength) {
      WireReader run = in.Length();
      while (!run.done()) {
        Scalar(field, run);
        lua_rawseti(L_, array, next++);
      }
    } else if (wire != field.wire) {
      in.Fail("wrong wire type");
    } else if (field.type == FieldType::Message) {
      // Each occurrence is an element of its own here, so unlike SubMessage nothing is merged.
      lua_createtable(L_, 0, 4);
      Fill(*field.message, in.Length(), lua_gettop(L_), depth + 1);
      lua_rawseti(L_, array, next);
    } else {
      Scalar(field, in);
      lua_rawseti(L_, array, next);
    }
    lua_pop(L_, 2);
  }

  // Pushes exactly one Lua value, which the callers then store. 64-bit integers become doubles and
  // are exact only up to 2^53 in magnitude.
  void Scalar(const PbField& field, WireReader& in) {
    switch (field.type) {
      case FieldType::Double: {
        const std::uint64_t bits = in.Fixed64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        lua_pushnumber(L_, value);
        return;
      }
      case FieldType::Float: {
        const std::uint32_t bits = in.Fixed32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        lua_pushnumber(L_, value);
        return;
      }
      case FieldType::Int64:
        lua_pushnumber(L_, static_cast<double>(static_cast<std::int64_t>(in.Varint())));
        return;
      case FieldType::UInt64:
        lua_pushnumber(L_, static_cast<double>(in.Varint()));
        return;
      case FieldType::Int32:
        // A negative int32 arrives sign-extended to 64 bits; keeping the low 32 bits restores it,
        // so all ones become -1.
        lua_pushnumber(L_, static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Varint())));
        return;
      case FieldType::UInt32:
        lua_pushnumber(L_, static_cast<std::uint32_t>(in.Varint()));
        return;
      case FieldType::Fixed64:
        lua_pushnumber(L_, static_cast<double>(in.Fixed64()));
        return;
      case FieldType::Fixed32:
        lua_pushnumber(L_, in.Fixed32());
        return;
      case FieldType::SFixed64:
        lua_pushnumber(L_, static_cast<double>(static_cast<std::int64_t>(in.Fixed64())));
        return;
      case FieldType::SFixed32:
        lua_pushnumber(L_, static_cast<std::int32_t>(in.Fixed32()));
        return;
      case FieldType::SInt64:
        lua_pushnumber(L_, static_cast<double>(UnZigZag(in.Varint())));
        return;
      case FieldType::SInt32:
        // ZigZag alternates signs: 1 is -1, 2 is 1, 3 is -2.
        lua_pushnumber(L_, static_cast<std::int32_t>(UnZigZag(in.Varint())));
        return;
      case FieldType::Bool:
        lua_pushboolean(L_, in.Varint() != 0);
        return;
      case FieldType::Enum:
        Enum(field, static_cast<std::int32_t>(static_cast<std::uint32_t>(in.Varint())));
        return;
      case FieldType::String:
      case FieldType::Bytes: {
        const WireReader payload = in.Length();
        lua_pushlstring(L_, reinterpret_cast<const char*>(payload.position()), payload.remaining());
        return;
      }
      // Messages need a table and a depth, so Fill and Repeated route them elsewhere before
      // calling Scalar.
      case FieldType::Message:
        break;
    }
    in.Fail("unexpected field type");
  }

  void Enum(const PbField& field, std::int32_t number) {
    env_.PushEnumTable(*field.enumType);
    lua_rawgeti(L_, -1, number);
    // A number without a name stays a number, which the encoder accepts again, so the value
    // survives a round trip.
    if (lua_isnil(L_, -1)) {
      lua_pop(L_, 1);
      lua_pushinteger(L_, number);
    }
    // Takes the enum table out from under the result, leaving the one value Scalar promises.
    lua_remove(L_, -2);
  }

  // The payload of an unknown field still has to be consumed, or the next key would be read from
  // its middle. Wire types without a case here, such as groups, end the decode.
  void Skip(WireReader& in, std::uint32_t wire) {
    switch (wire) {
      case kWireVarint:
        in.Varint();
        return;
      case kWireFixed64:
        in.Take(8);
        return;
      case kWireLength:
        in.Length();
        return;
      case kWireFixed32:
        in.Take(4);
        return;
      default:
        in.Fail("unsupported wire type");
    }
  }

  PbEnv& env_;
  lua_State* L_;
};

}  // namespace

void Decode(PbEnv& env, const PbMessage& message, std::string_view bytes) {
  lua_State* L = env.L();
  const int top = lua_gettop(L);
  const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
  try {
    lua_createtable(L, 0, static_cast<int>(message.fields.size()));
    // The new table sits at top + 1. That absolute index stays right while nested values are
    // pushed above it.
    Decoder(env).Fill(message, WireReader(begin, begin + bytes.size(), begin), top + 1, 1);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

}  // namespace orvo::modules::pbc
