/*
 * Implements the script functions that register protobuf schemas and turn Lua tables into bytes
 * and back. Each function builds a PbEnv over the upvalues shared by the module's closures, so
 * types registered through one are visible to the others, as is the last error text. Types must be
 * registered before messages naming them can be encoded or decoded. Most functions run inside
 * GuardedCall, which turns C++ exceptions into Lua errors, while malformed bytes given to decode
 * or unpack return false and a short message. RegisterDescriptorSet offers registration to C++
 * callers through the same shared state.
 */
#include "modules/pbc/LuaPbc.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "modules/LuaGuard.h"
#include "modules/pbc/PbDecoder.h"
#include "modules/pbc/PbEncoder.h"

namespace orvo::modules::pbc {
namespace {

// Registry slot of the shared module table, so "pbc" and "protobuf" are one module.
char kModuleKey;

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The view borrows the Lua string's memory and stays valid only while that string is on the stack
// or otherwise referenced. The length comes from Lua, so zero bytes inside the data are kept.
std::string_view CheckBytes(lua_State* L, int index) {
  std::size_t length = 0;
  const char* bytes = luaL_checklstring(L, index, &length);
  return {bytes, length};
}

// Throws instead of raising a Lua error, so callers need an exception boundary such as
// GuardedCall. A value that is not text is named by its Lua type in the message.
const PbMessage& CheckMessage(PbEnv& env, int index, const char* function) {
  const PbMessage* message = env.FindMessage(index);
  if (message == nullptr) {
    const char* name = lua_tostring(env.L(), index);
    throw std::runtime_error(std::string("pbc.") + function + ": unknown message type '" +
                             (name != nullptr ? name : luaL_typename(env.L(), index)) + "'");
  }
  return *message;
}

// Register failures raise the plain "register fail" scripts test for; the reason goes to
// lasterror() so that it is not lost.
int RegisterOrRaise(lua_State* L, PbEnv& env, std::string_view bytes) {
  try {
    env.Register(bytes);
    env.state().lastError.clear();
    return 0;
  } catch (const std::exception& e) {
    env.state().lastError = std::string("register fail: ") + e.what();
  }
  // Raised after the catch block has ended, so the exception object is already destroyed when
  // lua_error leaves the function. lua_error adds no source position, which keeps the text exactly
  // "register fail".
  lua_pushliteral(L, "register fail");
  return lua_error(L);
}

int LuaRegister(lua_State* L) {
  const std::string_view bytes = CheckBytes(L, 1);
  PbEnv env(L);
  return RegisterOrRaise(L, env, bytes);
}

int LuaRegisterFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::string bytes;
  {
    // The inner block closes the file before registration begins, since that step can leave
    // through a Lua error. Binary mode keeps the descriptor bytes unchanged on platforms that
    // translate line ends.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
      return luaL_error(L, "pbc.register_file: cannot open '%s': %s", path, strerror(errno));
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
      bytes.append(chunk, got);
  }
  PbEnv env(L);
  return RegisterOrRaise(L, env, bytes);
}

// Encodes the table at `table` into the shared buffer (or a private one when an encode is
// already running underneath us, from a finalizer) and pushes the bytes.
void EncodeAndPush(PbEnv& env, const PbMessage& message, int table) {
  PbState& state = env.state();
  // The outer encode is still filling the shared buffer; clearing it here would destroy its bytes.
  if (state.bufferBusy) {
    WireWriter own;
    Encode(env, message, table, own);
    lua_pushlstring(env.L(), own.data(), own.size());
    return;
  }
  state.bufferBusy = true;
  state.buffer.Clear();
  try {
    Encode(env, message, table, state.buffer);
  } catch (...) {
    // Without this reset one failed encode would leave the flag set, and each later encode would
    // take the private buffer.
    state.bufferBusy = false;
    throw;
  }
  state.bufferBusy = false;
  lua_pushlstring(env.L(), state.buffer.data(), state.buffer.size());
}

int LuaEncode(lua_State* L) {
  return GuardedCall(L, [L] {
    PbEnv env(L);
    const PbMessage& message = CheckMessage(env, 1, "encode");
    // Encode itself does not test the top-level value, so it has to be known as a table here.
    luaL_checktype(L, 2, LUA_TTABLE);
    EncodeAndPush(env, message, 2);
    return 1;
  });
}

// Pushes the decoded table, or false and the message with the detail kept for lasterror().
int DecodeOrFalse(lua_State* L, PbEnv& env, int typeIndex, std::string_view bytes) {
  const PbMessage* message = env.FindMessage(typeIndex);
  if (message == nullptr) {
    const char* name = lua_tostring(L, typeIndex);
    env.state().lastError = std::string("Proto not found: ") + (name != nullptr ? name : "?");
    lua_pushboolean(L, 0);
    lua_pushliteral(L, "Proto not found");
    return 2;
  }
  try {
    Decode(env, *message, bytes);
    return 1;
  } catch (const WireError& e) {
    env.state().lastError = "decode context error: " + message->fullName + ": " + e.what();
  }
  lua_pushboolean(L, 0);
  lua_pushliteral(L, "decode context error");
  return 2;
}

int LuaDecode(lua_State* L) {
  // The byte string stays at index 2 during the call, which keeps the view alive while decoding
  // pushes values above it.
  const std::string_view bytes = CheckBytes(L, 2);
  return GuardedCall(L, [L, bytes] {
    PbEnv env(L);
    return DecodeOrFalse(L, env, 1, bytes);
  });
}

// "pkg.Msg field1 field2" -> the type and its fields in order.
std::vector<const PbField*> ParsePattern(PbEnv& env, int index, const PbMessage** message,
                                         const char* function) {
  std::istringstream words(luaL_checkstring(env.L(), index));
  std::string typeName;
  words >> typeName;
  // CheckMessage looks a type up by stack index, so the name is pushed for that call and popped
  // right after.
  lua_pushlstring(env.L(), typeName.data(), typeName.size());
  *message = &CheckMessage(env, lua_gettop(env.L()), function);
  lua_pop(env.L(), 1);
  std::vector<const PbField*> fields;
  // Any run of whitespace separates the names, and their order is kept because pack and unpack
  // match values by position.
  for (std::string name; words >> name;) {
    const PbField* field = (*message)->FindByName(name);
    if (field == nullptr) {
      throw std::runtime_error(std::string("pbc.") + function + ": " + (*message)->fullName +
                               " has no field named '" + name + "'");
    }
    fields.push_back(field);
  }
  return fields;
}

// Builds a temporary message table from positional arguments and encodes it like any other, so
// pack follows the same type checks and default rules as encode.
int LuaPack(lua_State* L) {
  return GuardedCall(L, [L] {
    PbEnv env(L);
    const PbMessage* message = nullptr;
    const std::vector<const PbField*> fields = ParsePattern(env, 1, &message, "pack");
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    const int table = lua_gettop(L);
    for (std::size_t i = 0; i < fields.size(); ++i) {
      lua_pushlstring(L, fields[i]->name.data(), fields[i]->name.size());
      // The pattern is argument 1, so field i takes argument i + 2: in pack("M a b", 5, 6), a is 5
      // and b is 6.
      lua_pushvalue(L, static_cast<int>(i) + 2);
      lua_rawset(L, table);
    }
    EncodeAndPush(env, *message, table);
    return 1;
  });
}

int LuaUnpack(lua_State* L) {
  return GuardedCall(L, [L] {
    PbEnv env(L);
    const PbMessage* message = nullptr;
    const std::vector<const PbField*> fields = ParsePattern(env, 1, &message, "unpack");
    const std::string_view bytes = CheckBytes(L, 2);
    // Dropping extra arguments makes the decoded table land at index 3, where the loop below reads
    // it.
    lua_settop(L, 2);
    try {
      Decode(env, *message, bytes);
    } catch (const WireError& e) {
      env.state().lastError = "decode context error: " + message->fullName + ": " + e.what();
      lua_pushboolean(L, 0);
      lua_pushliteral(L, "decode context error");
      return 2;
    }
    // One result is pushed per listed field, and a long pattern can exceed the slots Lua
    // guarantees to a C function.
    luaL_checkstack(L, static_cast<int>(fields.size()) + 4, "too many fields");
    for (const PbField* field : fields) {
      lua_getfield(L, 3, field->name.c_str());  // absent fields read their defaults
    }
    return static_cast<int>(fields.size());
  });
}

int LuaEnumId(lua_State* L) {
  return GuardedCall(L, [L] {
    PbEnv env(L);
    const PbEnum* type = env.FindEnum(1);
    if (type == nullptr) {
      throw std::runtime_error(std::string("pbc.enum_id: unknown enum type '") +
                               luaL_optstring(L, 1, "?") + "'");
    }
    // Turns a number argument into a string in place, so 3 is looked up as the name "3" and cannot
    // hit the table's number-to-name entries.
    luaL_checkstring(L, 2);
    env.PushEnumTable(*type);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    // The enum table maps both ways; only a number here proves that the argument was a value name.
    if (lua_type(L, -1) != LUA_TNUMBER) {
      throw std::runtime_error(std::string("pbc.enum_id: '") + lua_tostring(L, 2) +
                               "' is not a value of " + type->fullName);
    }
    return 1;
  });
}

// Answers whether a message type is registered and, given a second argument, whether it has a
// field of that name. An unknown type gives false, not an error.
int LuaCheck(lua_State* L) {
  PbEnv env(L);
  const PbMessage* message = env.FindMessage(1);
  bool found = message != nullptr;
  if (found && !lua_isnoneornil(L, 2)) {
    const char* name = luaL_checkstring(L, 2);
    found = message->FindByName(name) != nullptr;
  }
  lua_pushboolean(L, found);
  return 1;
}

// Gives a table the type's metatable, so absent fields read as defaults without being stored. With
// no second argument a new empty table is made; otherwise the script's own table is changed in
// place and returned.
int LuaDefault(lua_State* L) {
  return GuardedCall(L, [L] {
    PbEnv env(L);
    const PbMessage& message = CheckMessage(env, 1, "default");
    if (lua_isnoneornil(L, 2)) {
      lua_newtable(L);
      env.PushMeta(message);
      lua_setmetatable(L, -2);
      return 1;
    }
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    env.PushMeta(message);
    lua_setmetatable(L, 2);
    return 1;
  });
}

// Makes the message table at `table` plain: every absent scalar field gets its default and every
// absent repeated field an empty array, sub-messages are made plain in turn, metatables go.
// Absent sub-messages and absent oneof members stay absent: filling them in would write them on
// re-encoding (and never end for a message type that contains itself).
void Extract(PbEnv& env, int table, int depth) {
  lua_State* L = env.L();
  const PbMessage* message = env.TypeOfTable(table);
  // Without a message metatable the table is plain already, or foreign, and is left as it is.
  if (message == nullptr) return;
  // A table that contains itself still has its metatable on each visit, because that goes last, so
  // the depth limit is what ends the recursion.
  if (depth > kMaxMessageDepth || !lua_checkstack(L, 8)) {
    throw std::runtime_error("pbc.extract: tables nested too deep");
  }
  for (const PbField& field : message->fields) {
    // The name is pushed twice: rawget uses up one copy, the other waits under the value as the
    // key for a later rawset. The raw read keeps the metatable from supplying a default, so nil
    // really means absent.
    lua_pushlstring(L, field.name.data(), field.name.size());
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    const int value = lua_gettop(L);
    if (lua_istable(L, value) && field.type == FieldType::Message) {
      if (field.repeated) {
        const int count = static_cast<int>(lua_objlen(L, value));
        for (int i = 1; i <= count; ++i) {
          lua_rawgeti(L, value, i);
          // Each element is made plain in place, so the array needs no writing back.
          if (lua_istable(L, -1)) Extract(env, lua_gettop(L), depth + 1);
          lua_pop(L, 1);
        }
      } else if (env.IsUntouchedAbsent(value)) {
        // Assigning nil removes the placeholder from the parent.
        lua_pushnil(L);
        lua_replace(L, value);
        lua_rawset(L, table);  // read but never written: absent again
      } else {
        Extract(env, value, depth + 1);
      }
    } else if (lua_isnil(L, value) && !field.oneof &&
               (field.repeated || field.type != FieldType::Message)) {
      if (field.repeated) {
        lua_newtable(L);
      } else {
        env.PushScalarDefault(field);
      }
      lua_replace(L, value);
      lua_rawset(L, table);
    }
    // Some branches have consumed the name and value through rawset and others have not; this
    // brings the stack to the same height for the next field.
    lua_settop(L, value - 2);
  }
  lua_pushnil(L);
  lua_setmetatable(L, table);
}

int LuaExtract(lua_State* L) {
  return GuardedCall(L, [L] {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    PbEnv env(L);
    Extract(env, 1, 1);
    return 1;
  });
}

// Returns the detail behind the last short failure text, or nil. A successful registration clears
// it; a successful decode does not, so it is meaningful only right after a failure.
int LuaLastError(lua_State* L) {
  PbEnv env(L);
  const std::string& error = env.state().lastError;
  if (error.empty()) {
    lua_pushnil(L);
  } else {
    lua_pushlstring(L, error.data(), error.size());
  }
  return 1;
}

}  // namespace

bool RegisterDescriptorSet(lua_State* L, std::string_view bytes, std::string* error) {
  PbEnv::PushUpvalues(L);
  // There is no running closure here to supply upvalues, so they are pushed as ordinary values and
  // PbEnv gets the index of the first: top - kUpvalues + 1.
  PbEnv env(L, lua_gettop(L) - PbEnv::kUpvalues + 1);
  bool ok = true;
  try {
    env.Register(bytes);
    env.state().lastError.clear();
  } catch (const std::exception& e) {
    env.state().lastError = std::string("register fail: ") + e.what();
    if (error != nullptr) *error = e.what();
    ok = false;
  }
  lua_pop(L, PbEnv::kUpvalues);
  return ok;
}

}  // namespace orvo::modules::pbc

extern "C" int luaopen_protobuf_c(lua_State* L) {
  using namespace orvo::modules::pbc;
  // The address of kModuleKey serves as the key, which no string or number used by other code can
  // collide with.
  lua_pushlightuserdata(L, &kModuleKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  // Room for the eleven functions and _NAME.
  lua_createtable(L, 0, 12);
  const int module = lua_gettop(L);
  PbEnv::PushUpvalues(L);
  const struct {
    const char* name;
    lua_CFunction fn;
  } functions[] = {
      {"register", LuaRegister},   {"register_file", LuaRegisterFile},
      {"encode", LuaEncode},       {"decode", LuaDecode},
      {"pack", LuaPack},           {"unpack", LuaUnpack},
      {"enum_id", LuaEnumId},      {"check", LuaCheck},
      {"default", LuaDefault},     {"extract", LuaExtract},
      {"lasterror", LuaLastError},
  };
  for (const auto& f : functions) {
    // Each closure gets copies of the same upvalues, which is how a type registered by one
    // function is found by another.
    orvo::modules::SetClosure(L, module, f.name, f.fn, PbEnv::kUpvalues);
  }
  // Drops the upvalues left below the closures' copies, so the module table is on top again.
  lua_settop(L, module);
  lua_pushliteral(L, "pbc");
  lua_setfield(L, module, "_NAME");
  lua_pushlightuserdata(L, &kModuleKey);
  lua_pushvalue(L, module);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 1;
}
