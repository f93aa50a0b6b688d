#pragma once
// The binding layer's conversions between C++ values and the Lua stack. Bindings include this
// (it brings the Lua C API); framework and engine headers never do.
#include <lua.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/object/ObjectDB.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"
#include "lua/ClassInfo.h"
#include "lua/LuaRef.h"
#include "lua/LuaState.h"

namespace orvo::lua {

template <class T>
ClassInfo& InfoOf() {
  static ClassInfo& info = NewClassInfo(typeid(T), std::is_base_of_v<engine::Object, T>);
  return info;
}

// Registry slot holding the owning state's tables (a light userdata); the first reference a
// fresh state makes, checked when the state is created.
inline constexpr int kRegistrySlot = 1;
// Registry slot of the message handler of calls from C++ (the second reference made).
inline constexpr int kTracebackSlot = 2;

struct LuaState::Registry {
  LuaState* owner = nullptr;
  int proxyCache = LUA_NOREF;   // weak-valued: object slot + 1 -> proxy
  int proxyCacheSize = 0;       // keys up to this fit the cache's array part
  int sharedCache = LUA_NOREF;  // weak-valued: owned instance's address -> its one proxy
  int traceback = LUA_NOREF;    // message handler for calls from C++
  int caller = LUA_NOREF;       // the thread calls from C++ run on
  int valueMeta[7] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};
  struct ClassSlot {
    int metatable = LUA_NOREF;
    int methods = LUA_NOREF;
    int getters = LUA_NOREF;
    int setters = LUA_NOREF;
    int staticGetters = LUA_NOREF;
    int staticSetters = LUA_NOREF;
    int table = LUA_NOREF;
    const ClassInfo* info = nullptr;
  };
  std::vector<ClassSlot> classes;  // by ClassInfo::id
  std::unordered_map<const std::type_info*, const ClassInfo*> byType;
  // Paths of bound operations for their error messages ("Orvo.ForLua.ConsolePrint").
  std::unordered_map<lua_CFunction, std::string> names;
  // Serial of the last object pushed from each slot: an object never pushed needs no cache
  // lookup.
  std::vector<uint64_t> pushed;

  ClassSlot* Find(const ClassInfo& info) {
    if (info.id >= static_cast<int>(classes.size())) return nullptr;
    ClassSlot& slot = classes[static_cast<size_t>(info.id)];
    return slot.info != nullptr ? &slot : nullptr;
  }
};

// The last state (or coroutine) asked about; the state clears it when it closes. Lua runs on the
// main thread only.
struct LastRegistry {
  lua_State* L = nullptr;
  LuaState::Registry* registry = nullptr;
  lua_State* caller = nullptr;  // the state's thread of calls from C++, also answered here
};
inline LastRegistry g_lastRegistry;

inline LuaState::Registry& RegistryOf(lua_State* L) {
  if (L == g_lastRegistry.L || L == g_lastRegistry.caller) return *g_lastRegistry.registry;
  lua_rawgeti(L, LUA_REGISTRYINDEX, kRegistrySlot);
  auto* registry = static_cast<LuaState::Registry*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  g_lastRegistry = {L, registry, registry->owner->CallerThread()};
  return *registry;
}

// ---- proxies --------------------------------------------------------------------------------

inline constexpr uint32_t kBoxMagic = 0x4f5256u;  // marks userdata made by this layer

// Three words for an engine object's proxy, as small as a hand-made one: the collector's work
// grows with the bytes a script environment allocates.
struct BoxHeader {
  uint32_t magic : 24;
  enum class Kind : uint8_t { Object, Pointer, Shared } kind : 8;
  uint32_t slot;  // object boxes: the object's slot (here, where it costs no room)
  const ClassInfo* cls;
};
// An engine object: a handle, so the proxy never keeps its object alive.
struct ObjectBox : BoxHeader {
  uint64_t serial;
};
// An instance of another bound class, not owned (framework singletons and the like).
struct PointerBox : BoxHeader {
  void* pointer;
};
// An instance owned by the proxy (collected with it).
struct SharedBox : BoxHeader {
  void* pointer;
  std::shared_ptr<void> owner;
};

// The box at `index`, or null when the value is no proxy of this layer. (A light userdata has
// no length, so the size test rules it out.)
inline BoxHeader* ToBox(lua_State* L, int index) {
  auto* box = static_cast<BoxHeader*>(lua_touserdata(L, index));
  if (box == nullptr || lua_objlen(L, index) < sizeof(ObjectBox)) return nullptr;
  return box->magic == kBoxMagic && box->kind <= BoxHeader::Kind::Shared ? box : nullptr;
}

// The engine object of a proxy box; null when it is destroyed.
inline engine::Object* Resolve(const ObjectBox* box) {
  const engine::ObjectDB* db = engine::ObjectDB::Current();
  return db ? db->Resolve(box->slot, box->serial) : nullptr;
}

// Pushes the proxy of an engine object (nil for null): the one proxy scripts already have, or a
// new one of the most derived bound class (the static class when the dynamic one is unbound).
// Pushing an instance of a class not registered in the state throws std::logic_error.
void PushObject(lua_State* L, engine::Object* object, const ClassInfo& staticClass);
void PushPointer(lua_State* L, void* pointer, const ClassInfo& cls);
// Drops the proxy cache, so that every object is new to scripts again (existing proxies stay
// valid but lose their identity with later ones). Benchmarks use it.
void ForgetProxies(lua_State* L);
// Pushes a new, empty proxy cache table (weak values) with room for `size` integer keys in its
// array part.
void NewProxyCache(lua_State* L, int size = 0);
void PushShared(lua_State* L, void* pointer, std::shared_ptr<void> owner, const ClassInfo& cls);

// "invalid arguments to <name>!" where <name> is the running bound operation's path.
[[noreturn]] void RaiseInvalidArguments(lua_State* L);
[[noreturn]] void RaiseDestroyed(lua_State* L, const ClassInfo& cls);
// The same message as a std::runtime_error, for conversions that run inside a bound call.
[[noreturn]] void ThrowDestroyed(const ClassInfo& cls);
// "<name>" of the running bound operation ("Orvo.SavaManager.SaveInt"), "?" when unknown.
std::string BoundName(lua_State* L);

// A pointer of type T from a proxy box, null when the box holds another class or a destroyed
// object. `destroyed` reports the second case.
template <class T>
T* FromBox(BoxHeader* box, bool& destroyed) {
  destroyed = false;
  const ClassInfo& want = InfoOf<T>();
  if (!box->cls->IsA(&want)) return nullptr;
  if (box->kind == BoxHeader::Kind::Object) {
    engine::Object* object = Resolve(static_cast<ObjectBox*>(box));
    if (object == nullptr) {
      destroyed = true;
      return nullptr;
    }
    if constexpr (std::is_base_of_v<engine::Object, T>) {
      return static_cast<T*>(object);
    } else if constexpr (std::is_polymorphic_v<T>) {
      return dynamic_cast<T*>(object);
    } else {
      return nullptr;
    }
  }
  void* pointer = box->kind == BoxHeader::Kind::Pointer ? static_cast<PointerBox*>(box)->pointer
                                                        : static_cast<SharedBox*>(box)->pointer;
  return static_cast<T*>(box->cls->CastTo(pointer, &want));
}

// `self` of a colon call: raises "attempt to use a destroyed <Type>" for a dead object and the
// invalid-arguments error for anything that is not a T.
template <class T>
T* CheckSelf(lua_State* L) {
  BoxHeader* box = ToBox(L, 1);
  if (box == nullptr) RaiseInvalidArguments(L);
  bool destroyed = false;
  T* self = FromBox<T>(box, destroyed);
  if (destroyed) RaiseDestroyed(L, *box->cls);
  if (self == nullptr) RaiseInvalidArguments(L);
  return self;
}

// ---- conversions ----------------------------------------------------------------------------
// Stack<T>: Is (can the value at index become a T), Get (convert; only after Is) and Push.

template <class T, class Enable = void>
struct Stack;

template <>
struct Stack<bool> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN; }
  static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

// A number for an integer parameter, truncated toward zero as C++ converts; a value that is not
// finite or does not fit T raises "bad argument #<arg> to <operation> (...)".
[[noreturn]] void RaiseBadInteger(lua_State* L, int arg, double n, int bits);
template <class T>
T CheckedInteger(lua_State* L, double n, int arg) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  using Limits = std::numeric_limits<T>;
  const double whole = std::trunc(n);
  // Both bounds are exact doubles: min is 0 or -2^k, max + 1 is 2^k.
  if (!(whole >= static_cast<double>(Limits::min()) &&
        whole < static_cast<double>(Limits::max()) + 1.0)) {
    RaiseBadInteger(L, arg, n, Limits::digits + (Limits::is_signed ? 1 : 0));
  }
  return static_cast<T>(whole);
}

// Numbers follow Lua's rule: numbers, and strings that convert to one ("0" included).
template <class T>
struct Stack<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static bool Is(lua_State* L, int i) { return lua_isnumber(L, i) != 0; }
  // One API call on the common path: only a zero needs a second look.
  static T TryGet(lua_State* L, int i, bool& ok) {
    const lua_Number n = lua_tonumber(L, i);
    if (n == 0 && lua_isnumber(L, i) == 0) {
      ok = false;
      return T{};
    }
    return Convert(L, n, i);
  }
  static T Get(lua_State* L, int i) { return Convert(L, lua_tonumber(L, i), i); }
  // `arg` names the argument in errors.
  static T Convert(lua_State* L, lua_Number n, int arg) {
    if constexpr (std::is_integral_v<T>) {
      return CheckedInteger<T>(L, n, arg);
    } else {
      return static_cast<T>(n);
    }
  }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class T>
struct Stack<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Number = Stack<std::underlying_type_t<T>>;
  static bool Is(lua_State* L, int i) { return Number::Is(L, i); }
  static T TryGet(lua_State* L, int i, bool& ok) {
    return static_cast<T>(Number::TryGet(L, i, ok));
  }
  static T Get(lua_State* L, int i) { return static_cast<T>(Number::Get(L, i)); }
  static T Convert(lua_State* L, lua_Number n, int arg) {
    return static_cast<T>(Number::Convert(L, n, arg));
  }
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <>
struct Stack<std::string> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string Get(lua_State* L, int i) {
    size_t size = 0;
    const char* text = lua_tolstring(L, i, &size);
    return std::string(text, size);
  }
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// A view into a Lua string: valid while the argument stays on the stack (the call's duration).
template <>
struct Stack<std::string_view> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::string_view Get(lua_State* L, int i) {
    size_t size = 0;
    const char* text = lua_tolstring(L, i, &size);
    return std::string_view(text, size);
  }
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

template <>
struct Stack<const char*> {
  static bool Is(lua_State* L, int i) {
    return lua_type(L, i) == LUA_TSTRING || lua_isnoneornil(L, i);
  }
  static const char* Get(lua_State* L, int i) { return lua_tostring(L, i); }
  static void Push(lua_State* L, const char* v) {
    if (v) {
      lua_pushstring(L, v);
    } else {
      lua_pushnil(L);
    }
  }
};

// Byte arrays cross as Lua strings.
template <>
struct Stack<std::vector<uint8_t>> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING; }
  static std::vector<uint8_t> Get(lua_State* L, int i) {
    size_t size = 0;
    const char* text = lua_tolstring(L, i, &size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    return std::vector<uint8_t>(bytes, bytes + size);
  }
  static void Push(lua_State* L, const std::vector<uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
};

// Absent values cross as nil.
template <class T>
struct Stack<std::optional<T>> {
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || Stack<T>::Is(L, i); }
  static std::optional<T> Get(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Stack<T>::Get(L, i);
  }
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v) {
      Stack<T>::Push(L, *v);
    } else {
      lua_pushnil(L);
    }
  }
};

// Lists cross as 1-based tables, copied at the boundary.
template <class T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  static bool Is(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TTABLE) return false;
    const int n = static_cast<int>(lua_objlen(L, i));
    for (int k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      const bool ok = Stack<T>::Is(L, -1);
      lua_pop(L, 1);
      if (!ok) return false;
    }
    return true;
  }
  static std::vector<T> Get(lua_State* L, int i) {
    const int n = static_cast<int>(lua_objlen(L, i));
    std::vector<T> out;
    out.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) {
      lua_rawgeti(L, i, k);
      out.push_back(Stack<T>::Get(L, -1));
      lua_pop(L, 1);
    }
    return out;
  }
  static void Push(lua_State* L, const std::vector<T>& v) {
    lua_createtable(L, static_cast<int>(v.size()), 0);
    int k = 1;
    for (const T& item : v) {
      Stack<T>::Push(L, item);
      lua_rawseti(L, -2, k++);
    }
  }
};

// Engine objects and instances of bound classes, by pointer (nil for null).
template <class T>
struct Stack<T*, std::enable_if_t<std::is_class_v<T>>> {
  static bool Is(lua_State* L, int i) {
    if (lua_isnoneornil(L, i)) return true;
    BoxHeader* box = ToBox(L, i);
    return box != nullptr && box->cls->IsA(&InfoOf<std::remove_cv_t<T>>());
  }
  static T* TryGet(lua_State* L, int i, bool& ok) {
    if (lua_isnoneornil(L, i)) return nullptr;
    BoxHeader* box = ToBox(L, i);
    if (box == nullptr || !box->cls->IsA(&InfoOf<std::remove_cv_t<T>>())) {
      ok = false;
      return nullptr;
    }
    return Get(L, i);
  }
  // Null for nil; a destroyed object raises "attempt to use a destroyed <Type>" (a C++
  // exception, which the bound function's boundary turns into the Lua error).
  static T* Get(lua_State* L, int i) {
    BoxHeader* box = ToBox(L, i);
    if (box == nullptr) return nullptr;
    bool destroyed = false;
    T* object = FromBox<std::remove_cv_t<T>>(box, destroyed);
    if (destroyed) ThrowDestroyed(*box->cls);
    return object;
  }
  static void Push(lua_State* L, T* v) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_base_of_v<engine::Object, U>) {
      PushObject(L, const_cast<U*>(v), InfoOf<U>());
    } else {
      if (v == nullptr) {
        lua_pushnil(L);
      } else {
        PushPointer(L, const_cast<U*>(v), InfoOf<U>());
      }
    }
  }
};

// A weak handle: the one parameter type that takes a destroyed object, as a null handle (for
// operations where a dead object is meaningful, such as destroying it again).
template <class T>
struct Stack<engine::Ref<T>> {
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static engine::Ref<T> Get(lua_State* L, int i) {
    BoxHeader* box = ToBox(L, i);
    if (box == nullptr) return {};
    bool destroyed = false;
    return engine::Ref<T>(FromBox<std::remove_cv_t<T>>(box, destroyed));
  }
  static void Push(lua_State* L, const engine::Ref<T>& v) { Stack<T*>::Push(L, v.Get()); }
};

// Instances owned by scripts: the proxy keeps the object alive.
template <class T>
struct Stack<std::shared_ptr<T>> {
  static bool Is(lua_State* L, int i) { return Stack<T*>::Is(L, i); }
  static std::shared_ptr<T> Get(lua_State* L, int i) {
    BoxHeader* box = ToBox(L, i);
    if (box == nullptr || box->kind != BoxHeader::Kind::Shared) return nullptr;
    bool destroyed = false;
    T* pointer = FromBox<T>(box, destroyed);
    if (pointer == nullptr) return nullptr;
    return std::shared_ptr<T>(static_cast<SharedBox*>(box)->owner, pointer);
  }
  static void Push(lua_State* L, const std::shared_ptr<T>& v) {
    if (!v) {
      lua_pushnil(L);
      return;
    }
    PushShared(L, const_cast<std::remove_cv_t<T>*>(v.get()),
               std::const_pointer_cast<std::remove_cv_t<T>>(v), InfoOf<std::remove_cv_t<T>>());
  }
};

template <>
struct Stack<LuaRef> {
  static bool Is(lua_State*, int) { return true; }
  static LuaRef Get(lua_State* L, int i) { return LuaRef::FromStack(L, i); }
  static void Push(lua_State* L, const LuaRef& v) { v.Push(L); }
};

template <>
struct Stack<LuaFunction> {
  static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnoneornil(L, i); }
  static LuaFunction Get(lua_State* L, int i) { return LuaFunction(LuaRef::FromStack(L, i)); }
  static void Push(lua_State* L, const LuaFunction& v) { v.Push(L); }
};

template <>
struct Stack<LuaTable> {
  static bool Is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnoneornil(L, i); }
  static LuaTable Get(lua_State* L, int i) { return LuaTable(LuaRef::FromStack(L, i)); }
  static void Push(lua_State* L, const LuaTable& v) { v.Push(L); }
};

// A script function is accepted wherever a callback is expected (nil gives an unset one).
template <class... A>
struct Stack<Callback<A...>> {
  static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnoneornil(L, i); }
  static Callback<A...> Get(lua_State* L, int i) {
    return Callback<A...>(LuaFunction(LuaRef::FromStack(L, i)));
  }
  static void Push(lua_State* L, const Callback<A...>& v) { v.Function().Push(L); }
};

// Throws the error message on top of the stack (message, then "stack traceback:") as a
// ScriptError after restoring the stack to `top`.
[[noreturn]] void ThrowScriptError(lua_State* L, int top);

// Pushes one ScriptValue (the arguments of calls from C++ into scripts).
void PushValue(lua_State* L, const ScriptValue& value);

}  // namespace orvo::lua

#include "lua/ValueStack.h"
