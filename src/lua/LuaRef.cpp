/*
 * Keeps script values alive for C++ by storing them in the Lua registry, and calls or reads them
 * from there. FromStack makes the reference, and its shared Handle gives it back once the last
 * copy is gone. Table reads push the value, copy the field out and pop again, while Invoke leaves
 * its results for the caller. Calls share the state's caller thread and its callDepth, which
 * decides whether the message handler is already in slot 1 or must be pushed.
 */
#include "lua/LuaRef.h"

#include "lua/ScriptError.h"
#include "lua/Stack.h"
#include "lua/StateCore.h"

namespace orvo::lua {

// One registry slot, shared by all copies of a LuaRef. Holding core by shared_ptr keeps it alive
// for a copy dropped after the LuaState has gone. Copying is deleted because two handles would
// release the same slot twice.
struct LuaRef::Handle {
  std::shared_ptr<StateCore> core;
  int ref = LUA_NOREF;
  Handle(std::shared_ptr<StateCore> c, int r) : core(std::move(c)), ref(r) { core->Held(ref); }
  ~Handle() { core->Release(ref); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

bool LuaRef::IsValid() const {
  return core_ != nullptr && core_->L != nullptr;
}

void LuaRef::SetLabel(std::string label) const {
  if (handle_) handle_->core->Label(handle_->ref, std::move(label));
}

// Two empty references are equal; an empty and a set one are not. Set ones compare the values
// themselves, without __eq, because the same table taken twice has two different ref numbers.
bool LuaRef::operator==(const LuaRef& other) const {
  if (!IsValid() || !other.IsValid()) return IsValid() == other.IsValid();
  lua_State* L = State();
  Push(L);
  other.Push(L);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

bool LuaRef::IsTable() const {
  if (!IsValid()) return false;
  Push(State());
  const bool table = lua_istable(State(), -1);
  lua_pop(State(), 1);
  return table;
}

bool LuaRef::IsFunction() const {
  if (!IsValid()) return false;
  Push(State());
  const bool function = lua_isfunction(State(), -1);
  lua_pop(State(), 1);
  return function;
}

LuaRef LuaRef::FromStack(lua_State* L, int index) {
  LuaRef out;
  if (lua_isnoneornil(L, index)) return out;
  // luaL_ref pops what it stores, so a copy is pushed to leave the caller's stack as it was.
  lua_pushvalue(L, index);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  out.handle_ = std::make_shared<Handle>(RegistryOf(L).owner->Core(), ref);
  out.core_ = out.handle_->core.get();
  out.ref_ = ref;
  return out;
}

bool LuaRef::Push(lua_State* L) const {
  if (!IsValid()) {
    lua_pushnil(L);
    return false;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  return true;
}

int LuaRef::RegistryRef() const {
  return IsValid() ? ref_ : LUA_NOREF;
}

lua_State* LuaRef::State() const {
  return core_ ? core_->L : nullptr;
}

namespace {

// The common argument kinds without a call; the rest through PushValue.
inline void PushArg(lua_State* L, const ScriptValue& value) {
  switch (value.GetKind()) {
    case ScriptValue::Kind::Number:
      lua_pushnumber(L, value.AsNumber());
      return;
    case ScriptValue::Kind::Int:
      lua_pushnumber(L, static_cast<lua_Number>(value.AsInt()));
      return;
    case ScriptValue::Kind::Ref:
      value.AsRef()->Push(L);
      return;
    default:
      PushValue(L, value);
  }
}

}  // namespace

// Calls from C++ run on the state's caller thread. When none is running, its first slot holds
// the message handler and nothing else is on it, so a call pushes only the function and its
// arguments. A call made from inside another one (a bound function calling back) stacks above
// the running frames and brings its handler along, as a C function's call would.
lua_State* LuaFunction::Invoke(std::span<const ScriptValue> args, int results) const {
  if (core_ == nullptr) return nullptr;
  lua_State* L = core_->caller;
  if (L == nullptr) return nullptr;  // the environment is gone; callers asking for results check
  const bool nested = core_->callDepth > 0;
  const int nargs = static_cast<int>(args.size());
  if (nested) lua_rawgeti(L, LUA_REGISTRYINDEX, kTracebackSlot);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  int pushed = 0;
  try {
    for (const ScriptValue& arg : args) {
      PushArg(L, arg);
      ++pushed;
    }
  } catch (...) {
    // Converting an argument can throw halfway, and only what was pushed so far comes off. A
    // nested call failing on its third argument pops 2 + 2 slots.
    lua_pop(L, pushed + (nested ? 2 : 1));  // the function (and handler)
    throw;
  }
  // Raised around the call so that a bound function calling back into Invoke counts as nested.
  ++core_->callDepth;
  // A nested handler lies below the function and its arguments: with 2 arguments the stack ends in
  // handler, function, a, b, and -(2 + 2) is the handler.
  const int status = lua_pcall(L, nargs, results, nested ? -(nargs + 2) : 1);
  --core_->callDepth;
  if (!nested) {
    if (status != 0) ThrowScriptError(L, 1);
    return L;
  }
  // The handler and the message are on top, so minus 2 gives the height before this call.
  if (status != 0) ThrowScriptError(L, lua_gettop(L) - 2);
  if (results == 0) {
    lua_pop(L, 1);
  } else {
    // Takes the handler out from under the results; with 1 result it lies at -2. This needs a
    // fixed count, so LUA_MULTRET cannot be passed as results.
    lua_remove(L, -(results + 1));
  }
  return L;
}

void LuaFunction::CallWithRef(const LuaRef& arg) const {
  if (core_ == nullptr || core_->caller == nullptr) return;
  // Inside a bound function stack indexes count from that function's own frame, where slot 1 is
  // not the handler, so the general path pushes one.
  if (core_->callDepth > 0) {
    const ScriptValue list[] = {ScriptValue(arg)};
    Invoke(list, 0);
    return;
  }
  lua_State* L = core_->caller;
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
  if (arg.core_ != nullptr && arg.core_->L != nullptr) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, arg.ref_);
  } else {
    lua_pushnil(L);
  }
  ++core_->callDepth;
  const int status = lua_pcall(L, 1, 0, 1);
  --core_->callDepth;
  if (status != 0) ThrowScriptError(L, 1);
}

LuaRef LuaFunction::InvokeForRef(std::span<const ScriptValue> args) const {
  if (!IsValid()) return {};
  lua_State* L = Invoke(args, 1);
  if (L == nullptr) return {};
  LuaRef out = FromStack(L, -1);
  lua_pop(L, 1);
  return out;
}

void LuaTable::Set(std::string_view key, const ScriptValue& value) const {
  if (!IsValid()) return;
  lua_State* L = State();
  Push(L);
  lua_pushlstring(L, key.data(), key.size());
  PushValue(L, value);
  lua_settable(L, -3);
  lua_pop(L, 1);
}

void LuaTable::Set(int index, const ScriptValue& value) const {
  if (!IsValid()) return;
  lua_State* L = State();
  Push(L);
  PushValue(L, value);
  lua_rawseti(L, -2, index);
  lua_pop(L, 1);
}

namespace {

// Pushes table[key]; returns false (pushing nothing) when the table is empty.
bool PushField(const LuaTable& table, std::string_view key) {
  // False means a reference without a value. A missing key in a real table still returns true with
  // nil on the stack, so the getters pop one value either way. The read honours __index.
  if (!table.IsValid()) return false;
  lua_State* L = table.State();
  table.Push(L);
  lua_pushlstring(L, key.data(), key.size());
  lua_gettable(L, -2);
  lua_remove(L, -2);
  return true;
}

}  // namespace

LuaFunction LuaTable::GetFunction(std::string_view key) const {
  if (!PushField(*this, key)) return {};
  lua_State* L = State();
  LuaFunction out = lua_isfunction(L, -1) ? LuaFunction(FromStack(L, -1)) : LuaFunction();
  lua_pop(L, 1);
  return out;
}

LuaTable LuaTable::GetTable(std::string_view key) const {
  if (!PushField(*this, key)) return {};
  lua_State* L = State();
  LuaTable out = lua_istable(L, -1) ? LuaTable(FromStack(L, -1)) : LuaTable();
  lua_pop(L, 1);
  return out;
}

std::optional<double> LuaTable::GetNumber(std::string_view key) const {
  if (!PushField(*this, key)) return std::nullopt;
  lua_State* L = State();
  std::optional<double> out;
  // Tests the exact type, as lua_isnumber would also accept a string such as "12".
  if (lua_type(L, -1) == LUA_TNUMBER) out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return out;
}

std::optional<std::string> LuaTable::GetString(std::string_view key) const {
  if (!PushField(*this, key)) return std::nullopt;
  lua_State* L = State();
  std::optional<std::string> out;
  if (lua_type(L, -1) == LUA_TSTRING) out = Stack<std::string>::Get(L, -1);
  lua_pop(L, 1);
  return out;
}

std::optional<bool> LuaTable::GetBool(std::string_view key) const {
  if (!PushField(*this, key)) return std::nullopt;
  lua_State* L = State();
  std::optional<bool> out;
  if (lua_type(L, -1) == LUA_TBOOLEAN) out = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return out;
}

int LuaTable::Length() const {
  if (!IsValid()) return 0;
  lua_State* L = State();
  Push(L);
  // Ignores __len, and for an array with holes any border may come back.
  const int n = static_cast<int>(lua_objlen(L, -1));
  lua_pop(L, 1);
  return n;
}

}  // namespace orvo::lua
