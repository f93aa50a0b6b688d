#pragma once
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "lua/ScriptValue.h"

struct lua_State;

namespace orvo::lua {

class StateCore;
class LuaTable;
class LuaFunction;

// A script value (table, function, any value) held by C++ through a registry reference. Copies
// share the reference; when the last copy goes, on any thread, the release is queued and done
// on the main thread by the runtime's per-frame tick. A reference outliving its environment
// reads as empty. Using one (pushing, calling, reading fields) is main-thread only.
class LuaRef {
 public:
  LuaRef() = default;

  explicit operator bool() const { return IsValid(); }
  // Set, and its environment still exists.
  bool IsValid() const;
  void Reset() {
    handle_.reset();
    core_ = nullptr;
    ref_ = -1;
  }

  // Names the holder in leak reports ("LuaLooper.luaUpdate").
  void SetLabel(std::string label) const;

  bool operator==(const LuaRef& other) const;
  bool IsTable() const;
  bool IsFunction() const;

  // Binding-layer internals.
  struct Handle;
  // Takes the value at `index` into a new reference; an empty reference for nil.
  static LuaRef FromStack(lua_State* L, int index);
  // Pushes the value (nil when empty) and returns false when empty.
  bool Push(lua_State* L) const;
  int RegistryRef() const;
  lua_State* State() const;

 protected:
  friend class LuaFunction;  // reads an argument's reference directly (CallWithRef)
  // Owns the reference; the state and the reference number are kept here as well, so that
  // using a reference touches only the (shared, hot) state and not the handle.
  std::shared_ptr<Handle> handle_;
  StateCore* core_ = nullptr;
  int ref_ = -1;
};

// A script function held by C++. Calls are protected: a Lua error becomes a ScriptError with
// the message and the stack trace. Main thread only.
class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  explicit LuaFunction(LuaRef ref) : LuaRef(std::move(ref)) {}

  // Calls with the arguments and discards results. Calling an empty function does nothing.
  template <class... A>
  void Call(const A&... args) const {
    if constexpr (sizeof...(A) == 1 && (std::is_base_of_v<LuaRef, A> && ...)) {
      CallWithRef(args...);
    } else {
      const ScriptValue list[] = {ScriptValue(args)..., ScriptValue()};
      Invoke(std::span<const ScriptValue>(list, sizeof...(A)), 0);
    }
  }
  // Calls and returns the first result as a table (empty when it is no table).
  template <class... A>
  LuaTable CallForTable(const A&... args) const;

  // Calls with `args`. `results` results are left for the caller (binding layer, which pops
  // them) on the stack of the returned thread; 0 discards them. Null when nothing was called.
  lua_State* Invoke(std::span<const ScriptValue> args, int results) const;
  LuaRef InvokeForRef(std::span<const ScriptValue> args) const;

 private:
  // Call with one held value (a behaviour's hooks pass their script table): the per-frame
  // crossing of every script object, kept to the two registry reads and the call.
  void CallWithRef(const LuaRef& arg) const;
};

// A script table held by C++. Main thread only.
class LuaTable : public LuaRef {
 public:
  LuaTable() = default;
  explicit LuaTable(LuaRef ref) : LuaRef(std::move(ref)) {}

  void Set(std::string_view key, const ScriptValue& value) const;
  void Set(int index, const ScriptValue& value) const;
  // A field as a function, table, number, string or bool; empty or nullopt when absent or of
  // another type.
  LuaFunction GetFunction(std::string_view key) const;
  LuaTable GetTable(std::string_view key) const;
  std::optional<double> GetNumber(std::string_view key) const;
  std::optional<std::string> GetString(std::string_view key) const;
  std::optional<bool> GetBool(std::string_view key) const;
  // The length operator of the table (its array part).
  int Length() const;
};

template <class... A>
LuaTable LuaFunction::CallForTable(const A&... args) const {
  const ScriptValue list[] = {ScriptValue(args)..., ScriptValue()};
  LuaRef result = InvokeForRef(std::span<const ScriptValue>(list, sizeof...(A)));
  return result.IsTable() ? LuaTable(std::move(result)) : LuaTable();
}

}  // namespace orvo::lua
