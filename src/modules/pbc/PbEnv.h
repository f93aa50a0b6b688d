#pragma once
// The Lua side of the protobuf module: the schema plus the Lua tables built from it (type names,
// field-name shapes, metatables of decoded messages, enum tables). These are the upvalues every
// function of the module shares, and one registry entry per Lua state keeps them, so "pbc",
// "protobuf" and C++ callers all see the same registered types.
#include <lua.hpp>

#include <string>
#include <string_view>

#include "modules/pbc/PbSchema.h"
#include "modules/pbc/WireFormat.h"

namespace orvo::modules::pbc {

// Everything C++ the module owns; lives in a userdata collected with the Lua state.
struct PbState {
  PbSchema schema;
  std::string lastError;
  WireWriter buffer;
  bool bufferBusy = false;  // a finalizer may run an encode inside an encode
};

class PbEnv {
 public:
  static constexpr int kUpvalues = 5;

  // Pushes the kUpvalues values of this state's environment, creating it on first use.
  static void PushUpvalues(lua_State* L);

  // Reads the environment from the upvalues of the running C function.
  explicit PbEnv(lua_State* L);
  // Reads it from kUpvalues values starting at the absolute stack index `first`.
  PbEnv(lua_State* L, int first);

  lua_State* L() const { return L_; }
  PbState& state() const { return *state_; }
  const PbSchema& schema() const { return state_->schema; }

  // Registers a serialized descriptor set and the names of its types. Throws std::runtime_error.
  void Register(std::string_view bytes);

  // The type named by the string at `index` (a leading "." is allowed), or nullptr.
  const PbMessage* FindMessage(int index) const;
  const PbEnum* FindEnum(int index) const;

  // Each pushes one table, built on first use and cached afterwards.
  void PushShape(const PbMessage& message);  // [i] = name of field i, [name] = i
  void PushMeta(const PbMessage& message);   // metatable of decoded tables: defaults on read
  // The same for the stand-in of an absent sub-message, which is not written while empty.
  void PushAbsentMeta(const PbMessage& message);
  void PushEnumTable(const PbEnum& type);  // [name] = number, [number] = first name

  // Pushes the default value of a scalar or enum field.
  void PushScalarDefault(const PbField& field);

  // The message type whose metatable the table at `index` carries, or nullptr.
  const PbMessage* TypeOfTable(int index) const;

  // Pushes a new empty stand-in for an absent `message` (every field reads its default).
  void PushAbsentTable(const PbMessage& message);

  // Whether the table at `index` is the stand-in of an absent sub-message that nothing has been
  // written into since: reading `t.sub` creates one, and must not make `sub` present.
  bool IsUntouchedAbsent(int index) const;

 private:
  enum Slot { kState = 1, kNames = 2, kShapes = 3, kMetas = 4, kEnums = 5 };
  int slot(Slot s) const { return first_ < 0 ? lua_upvalueindex(s) : first_ + s - 1; }
  // Message ids are stored as themselves, enum ids negated; 0 when the name is unknown.
  int FindId(int index) const;
  void PushMetaVariant(const PbMessage& message, int key);

  lua_State* L_;
  PbState* state_;
  int first_;  // -1: the upvalues of the running function
};

}  // namespace orvo::modules::pbc
