/*
 * Builds and caches the Lua tables through which scripts see compiled protobuf types. One
 * environment of five values, the C++ state and four lookup tables, is kept in the registry and
 * reaches functions as upvalues or stack values; slot() hides which. Register fills the name
 * table, and the shape, metatable and enum tables are built on first use and stored by type id.
 * Reads of absent message fields then end in ReadAbsent, which finds the same environment among
 * its own upvalues.
 */
#include "modules/pbc/PbEnv.h"

#include <new>

namespace orvo::modules::pbc {
namespace {

// Address used as the registry key of the per-state environment.
char kRegistryKey;

// Runs the destructor without freeing anything: the memory belongs to the userdata, which Lua
// releases itself.
int CollectState(lua_State* L) {
  static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
  return 0;
}

// Reads an absent field of a decoded message. Upvalues: the environment, then the table of
// scalar defaults and the table of lazily built fields ([name] = true for a repeated field, the
// message id for a sub-message). Lazily built values are stored in the table, so a script that
// appends to an absent list or sets a field of an absent sub-message keeps what it wrote.
int ReadAbsent(lua_State* L) {
  constexpr int kDefaults = PbEnv::kUpvalues + 1;
  constexpr int kLazy = PbEnv::kUpvalues + 2;
  // Fixes the layout at 1 = message table and 2 = key, which the absolute indexes below rely on.
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(kDefaults));
  // Tests for nil rather than truth, because false is a valid bool default.
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(kLazy));
  if (lua_isnil(L, -1)) return 1;
  // An entry of true marks a repeated field and gives 0, hence a plain list; real message ids
  // start at 1.
  const int messageId = lua_type(L, -1) == LUA_TNUMBER ? static_cast<int>(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 1);
  if (messageId > 0) {
    PbEnv env(L);
    env.PushAbsentTable(env.schema().message(messageId));
  } else {
    lua_newtable(L);
  }
  // The raw store bypasses metamethods, and the next read finds the value without reaching
  // __index. The original stays on the stack as the result.
  lua_pushvalue(L, 2);
  lua_pushvalue(L, -2);
  lua_rawset(L, 1);
  return 1;
}

}  // namespace

void PbEnv::PushUpvalues(lua_State* L) {
  lua_pushlightuserdata(L, &kRegistryKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_createtable(L, kUpvalues, 0);
    void* memory = lua_newuserdata(L, sizeof(PbState));
    // Constructed before the metatable is attached, so __gc cannot run on raw memory.
    new (memory) PbState();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, CollectState);
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    lua_rawseti(L, -2, kState);
    for (int i = kNames; i <= kUpvalues; ++i) {
      lua_newtable(L);
      lua_rawseti(L, -2, i);
    }
    lua_pushlightuserdata(L, &kRegistryKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  // Pushes slots 1 to 5 above the environment table and then removes that table, leaving exactly
  // kUpvalues new values in the order slot() expects.
  const int env = lua_gettop(L);
  for (int i = 1; i <= kUpvalues; ++i)
    lua_rawgeti(L, env, i);
  lua_remove(L, env);
}

PbEnv::PbEnv(lua_State* L) : L_(L), first_(-1) {
  state_ = static_cast<PbState*>(lua_touserdata(L, slot(kState)));
}

// `first` has to be absolute because slot() adds to it: with first = 4 the state is at 4 and the
// enum tables at 8.
PbEnv::PbEnv(lua_State* L, int first) : L_(L), first_(first) {
  state_ = static_cast<PbState*>(lua_touserdata(L, slot(kState)));
}

void PbEnv::Register(std::string_view bytes) {
  // The schema goes first: if it throws, no name has been stored yet.
  const PbSchema::Added added = state_->schema.Register(bytes);
  for (const PbMessage* message : added.messages) {
    lua_pushlstring(L_, message->fullName.data(), message->fullName.size());
    lua_pushinteger(L_, message->id);
    lua_rawset(L_, slot(kNames));
  }
  for (const PbEnum* type : added.enums) {
    lua_pushlstring(L_, type->fullName.data(), type->fullName.size());
    // The sign lets both kinds share one table: message 3 is stored as 3, enum 3 as -3, and 0 is
    // left for unknown names.
    lua_pushinteger(L_, -type->id);
    lua_rawset(L_, slot(kNames));
  }
}

int PbEnv::FindId(int index) const {
  if (lua_type(L_, index) != LUA_TSTRING) return 0;
  lua_pushvalue(L_, index);
  lua_rawget(L_, slot(kNames));
  // A missing name gives nil, which lua_tointeger turns into 0.
  int id = static_cast<int>(lua_tointeger(L_, -1));
  lua_pop(L_, 1);
  if (id == 0) {
    std::size_t length = 0;
    const char* name = lua_tolstring(L_, index, &length);
    // ".game.Item" is retried as "game.Item"; a lone "." stays unknown.
    if (length > 1 && name[0] == '.') {
      lua_pushlstring(L_, name + 1, length - 1);
      lua_rawget(L_, slot(kNames));
      id = static_cast<int>(lua_tointeger(L_, -1));
      lua_pop(L_, 1);
    }
  }
  return id;
}

const PbMessage* PbEnv::FindMessage(int index) const {
  const int id = FindId(index);
  return id > 0 ? &schema().message(id) : nullptr;
}

const PbEnum* PbEnv::FindEnum(int index) const {
  const int id = FindId(index);
  return id < 0 ? &schema().enumType(-id) : nullptr;
}

void PbEnv::PushShape(const PbMessage& message) {
  lua_rawgeti(L_, slot(kShapes), message.id);
  if (!lua_isnil(L_, -1)) return;
  lua_pop(L_, 1);
  const int count = static_cast<int>(message.fields.size());
  lua_createtable(L_, count, count);
  for (const PbField& field : message.fields) {
    lua_pushlstring(L_, field.name.data(), field.name.size());
    // The name is needed twice: for a first field "id", one copy becomes the value in [1] = "id",
    // the other the key in ["id"] = 1.
    lua_pushvalue(L_, -1);
    lua_rawseti(L_, -3, field.index);
    lua_pushinteger(L_, field.index);
    lua_rawset(L_, -3);
  }
  lua_pushvalue(L_, -1);
  lua_rawseti(L_, slot(kShapes), message.id);
}

void PbEnv::PushEnumTable(const PbEnum& type) {
  lua_rawgeti(L_, slot(kEnums), type.id);
  if (!lua_isnil(L_, -1)) return;
  lua_pop(L_, 1);
  const int table = lua_gettop(L_) + 1;
  lua_createtable(L_, 0, static_cast<int>(type.values.size() * 2));
  for (const auto& [name, number] : type.values) {
    lua_pushlstring(L_, name.data(), name.size());
    lua_pushinteger(L_, number);
    lua_rawset(L_, table);
    // With A = 0 and then B = 0, both names map to 0, but [0] stays "A".
    lua_rawgeti(L_, table, number);
    const bool first = lua_isnil(L_, -1);  // aliases: the first name declared wins
    lua_pop(L_, 1);
    if (first) {
      lua_pushlstring(L_, name.data(), name.size());
      lua_rawseti(L_, table, number);
    }
  }
  lua_pushvalue(L_, table);
  lua_rawseti(L_, slot(kEnums), type.id);
}

void PbEnv::PushScalarDefault(const PbField& field) {
  switch (field.type) {
    case FieldType::String:
    case FieldType::Bytes:
      lua_pushlstring(L_, field.defaultString.data(), field.defaultString.size());
      return;
    // An enum default reads as its value name, not its number.
    case FieldType::Enum:
      lua_pushlstring(L_, field.defaultString.data(), field.defaultString.size());
      return;
    case FieldType::Bool:
      lua_pushboolean(L_, field.defaultBool);
      return;
    default:
      lua_pushnumber(L_, field.defaultNumber);
      return;
  }
}

void PbEnv::PushMeta(const PbMessage& message) {
  PushMetaVariant(message, message.id);
}

void PbEnv::PushAbsentMeta(const PbMessage& message) {
  PushMetaVariant(message, -message.id);
}

// Both variants of a type are built together: metas[id] for decoded tables, metas[-id] for the
// stand-ins of absent sub-messages (marked __pbabsent), and metas[metatable] = id for both.
void PbEnv::PushMetaVariant(const PbMessage& message, int key) {
  // A hit on either key means both variants exist, since they are stored together below.
  lua_rawgeti(L_, slot(kMetas), key);
  if (!lua_isnil(L_, -1)) return;
  lua_pop(L_, 1);
  const int meta = lua_gettop(L_) + 1;
  lua_createtable(L_, 0, 1);
  const int absent = meta + 1;
  lua_createtable(L_, 0, 2);
  lua_pushboolean(L_, 1);
  lua_setfield(L_, absent, "__pbabsent");
  // Cached before they are filled in, so a message type that contains itself finds them.
  for (const auto& [index, id] : {std::pair{meta, message.id}, std::pair{absent, -message.id}}) {
    lua_pushvalue(L_, index);
    lua_rawseti(L_, slot(kMetas), id);
    lua_pushvalue(L_, index);
    lua_pushinteger(L_, message.id);
    lua_rawset(L_, slot(kMetas));
  }

  // These come first so that the closure's upvalues 1 to 5 match the Slot values; defaults and
  // lazy follow as 6 and 7, where ReadAbsent looks.
  for (int i = 1; i <= kUpvalues; ++i)
    lua_pushvalue(L_, slot(static_cast<Slot>(i)));
  const int defaults = lua_gettop(L_) + 1;
  lua_newtable(L_);
  const int lazy = defaults + 1;
  lua_newtable(L_);
  for (const PbField& field : message.fields) {
    lua_pushlstring(L_, field.name.data(), field.name.size());
    if (field.repeated) {
      lua_pushboolean(L_, 1);
      lua_rawset(L_, lazy);
    } else if (field.type == FieldType::Message) {
      // Just the id is kept. ReadAbsent builds the sub-message table when the field is read, so
      // nothing recurses here.
      lua_pushinteger(L_, field.message->id);
      lua_rawset(L_, lazy);
    } else {
      PushScalarDefault(field);
      lua_rawset(L_, defaults);
    }
  }
  lua_pushcclosure(L_, ReadAbsent, kUpvalues + 2);
  lua_pushvalue(L_, -1);
  lua_setfield(L_, meta, "__index");
  lua_setfield(L_, absent, "__index");
  // Leaves one value, the requested variant; for a negative key, absent slides down into the place
  // of meta.
  lua_settop(L_, key > 0 ? meta : absent);
  if (key < 0) lua_remove(L_, meta);
}

// `index` has to be absolute, because a nil is pushed before lua_next uses it.
bool PbEnv::IsUntouchedAbsent(int index) const {
  if (!lua_getmetatable(L_, index)) return false;
  lua_getfield(L_, -1, "__pbabsent");
  const bool absent = lua_toboolean(L_, -1) != 0;
  lua_pop(L_, 2);
  if (!absent) return false;
  lua_pushnil(L_);
  // lua_next sees raw contents, so defaults supplied by __index do not count. For an empty table
  // it leaves nothing on the stack, otherwise a key and a value to pop.
  if (lua_next(L_, index) == 0) return true;
  lua_pop(L_, 2);
  return false;
}

const PbMessage* PbEnv::TypeOfTable(int index) const {
  if (!lua_getmetatable(L_, index)) return nullptr;
  lua_rawget(L_, slot(kMetas));
  const int id = lua_type(L_, -1) == LUA_TNUMBER ? static_cast<int>(lua_tointeger(L_, -1)) : 0;
  lua_pop(L_, 1);
  return id > 0 ? &schema().message(id) : nullptr;
}

void PbEnv::PushAbsentTable(const PbMessage& message) {
  lua_newtable(L_);
  PushAbsentMeta(message);
  lua_setmetatable(L_, -2);
}

}  // namespace orvo::modules::pbc
