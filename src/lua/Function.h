#pragma once
// Turns C++ functions into lua_CFunctions at compile time: argument checks, overload choice,
// results, and the boundary where C++ exceptions become Lua errors.
#include <array>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "lua/Stack.h"

namespace orvo::lua {
namespace detail {

template <class T>
using Bare = std::remove_cvref_t<T>;

// Signature of a bindable function: free function, or member function (the class is Self).
template <class F>
struct Traits;
template <class R, class... P>
struct Traits<R (*)(P...)> {
  using Result = R;
  using Self = void;
  using Params = std::tuple<P...>;
};
template <class R, class... P>
struct Traits<R (*)(P...) noexcept> : Traits<R (*)(P...)> {};
template <class R, class C, class... P>
struct Traits<R (C::*)(P...)> {
  using Result = R;
  using Self = C;
  using Params = std::tuple<P...>;
};
template <class R, class C, class... P>
struct Traits<R (C::*)(P...) const> : Traits<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Traits<R (C::*)(P...) noexcept> : Traits<R (C::*)(P...)> {};
template <class R, class C, class... P>
struct Traits<R (C::*)(P...) const noexcept> : Traits<R (C::*)(P...)> {};

// A non-const lvalue reference parameter is an in-out argument: its value after the call is
// returned as an extra result.
template <class P>
constexpr bool kOutParam =
    std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>;

template <class P>
constexpr bool kStateParam = std::is_same_v<Bare<P>, lua_State*>;

// Callbacks handed to an operation of a component are owned by that component.
template <class T>
void Adopt(T&, engine::Object*) {}
template <class... A>
void Adopt(Callback<A...>& callback, engine::Object* owner) {
  if (owner != nullptr) callback.SetOwner(owner);
}

template <class T>
concept HasTryGet = requires(lua_State* L, bool& ok) {
  Stack<T>::TryGet(L, 1, ok);
};

// Value types whose fields cross one number per stack slot in the flat form (see Shim).
template <class T>
concept FlatValue = requires {
  ValueFields<T>::kKind;
};

// Stack slots a parameter takes: none for the state, one per field for a flat value.
template <class P, bool Flat>
constexpr int Width() {
  if constexpr (kStateParam<P>) {
    return 0;
  } else if constexpr (Flat && FlatValue<Bare<P>>) {
    return static_cast<int>(std::size(ValueFields<Bare<P>>::kNames));
  } else {
    return 1;
  }
}

// Converts the argument, clearing `ok` (and returning a default value) when it does not fit.
// `arg` is the argument's number in errors (self not counted).
template <class P, bool Flat>
Bare<P> GetArg(lua_State* L, int index, [[maybe_unused]] int arg, bool& ok) {
  using T = Bare<P>;
  if constexpr (kStateParam<P>) {
    return L;
  } else if constexpr (Flat && FlatValue<T>) {
    using F = ValueFields<T>;
    T v{};
    for (size_t k = 0; k < std::size(F::kNames); ++k) {
      v.*F::kMembers[k] = Stack<float>::TryGet(L, index + static_cast<int>(k), ok);
    }
    return v;
  } else if constexpr ((std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>) {
    const lua_Number n = Stack<lua_Number>::TryGet(L, index, ok);
    return ok ? Stack<T>::Convert(L, n, arg) : T{};
  } else if constexpr (HasTryGet<T>) {
    return Stack<T>::TryGet(L, index, ok);
  } else {
    if (!Stack<T>::Is(L, index)) {
      ok = false;
      return T{};
    }
    return Stack<T>::Get(L, index);
  }
}

template <class R, bool Flat>
int PushResult(lua_State* L, const R& value) {
  if constexpr (Flat && FlatValue<R>) {
    using F = ValueFields<R>;
    for (size_t k = 0; k < std::size(F::kNames); ++k)
      lua_pushnumber(L, value.*F::kMembers[k]);
    return static_cast<int>(std::size(F::kNames));
  } else {
    Stack<R>::Push(L, value);
    return 1;
  }
}

template <bool Flat, class... P>
constexpr int LuaArity() {
  return (Width<P, Flat>() + ... + 0);
}

// Argument positions on the Lua stack, relative to the first.
template <bool Flat, class... P, size_t... I>
constexpr std::array<int, sizeof...(P)> Positions(std::index_sequence<I...>) {
  std::array<int, sizeof...(P)> out{};
  [[maybe_unused]] int next = 0;
  ((out[I] = next, next += Width<P, Flat>()), ...);
  return out;
}

// How F receives self: not at all (static), as `this`, or as its first argument.
enum class Pass { None, Member, Pointer, Reference };

// Extra arguments beyond the parameters are accepted only when they are nil (the value-type
// shims refuse them the same way), so an argument in the wrong place is never silently lost.
inline bool OnlyNilsFrom(lua_State* L, int index) {
  for (int top = lua_gettop(L); index <= top; ++index) {
    if (!lua_isnil(L, index)) return false;
  }
  return true;
}

// Calls F with self and the arguments at `first`...; pushes results and returns their count,
// or -1 (having changed nothing) when the arguments do not fit.
template <auto F, Pass How, bool Flat, class Self, class... P, size_t... I>
int Execute(lua_State* L, Self* self, [[maybe_unused]] int first, std::index_sequence<I...> seq) {
  [[maybe_unused]] constexpr auto pos = Positions<Flat, P...>(seq);
  if (!OnlyNilsFrom(L, first + LuaArity<Flat, P...>())) return -1;
  bool ok = true;
  std::tuple<Bare<P>...> args{GetArg<P, Flat>(L, first + pos[I], static_cast<int>(I) + 1, ok)...};
  if (!ok) return -1;
  if constexpr (std::is_base_of_v<engine::Object, Self>) {
    (Adopt(std::get<I>(args), self), ...);
  }
  using R = typename Traits<decltype(F)>::Result;
  const auto invoke = [&]() -> decltype(auto) {
    if constexpr (How == Pass::None) {
      return std::invoke(F, std::get<I>(args)...);
    } else if constexpr (How == Pass::Reference) {
      return std::invoke(F, *self, std::get<I>(args)...);
    } else {
      return std::invoke(F, self, std::get<I>(args)...);
    }
  };
  int count = 0;
  if constexpr (std::is_void_v<R>) {
    invoke();
  } else {
    count = PushResult<Bare<R>, Flat>(L, invoke());
  }
  ((kOutParam<P> ? (Stack<Bare<P>>::Push(L, std::get<I>(args)), ++count) : 0), ...);
  return count;
}

// How F is called: as a static function, or as a method of T (a member function of T or of a
// base, or a free function whose first parameter is T* or T&).
template <auto F, class T>
struct Shape {
  using Tr = Traits<decltype(F)>;
  static constexpr bool kMember = !std::is_void_v<typename Tr::Self>;
  template <class Tuple>
  struct FirstIsSelf : std::false_type {};
  template <class First, class... Rest>
  struct FirstIsSelf<std::tuple<First, Rest...>>
      : std::bool_constant<!std::is_void_v<T> &&
                           (std::is_same_v<Bare<First>, T*> ||
                            (std::is_same_v<std::remove_cv_t<std::remove_reference_t<First>>, T> &&
                             std::is_reference_v<First>))> {};
  static constexpr bool kFreeMethod = !kMember && FirstIsSelf<typename Tr::Params>::value;
  static constexpr bool kMethod = kMember || kFreeMethod;
};

// Tries one overload. Returns -1 when the arguments do not fit.
template <auto F, class T, bool Flat>
struct Overload {
  using Tr = Traits<decltype(F)>;
  using S = Shape<F, T>;

  static int Try(lua_State* L) {
    if constexpr (S::kMember) {
      using Self = typename Tr::Self;
      return TryWith<Self>(L, std::type_identity<typename Tr::Params>{});
    } else if constexpr (S::kFreeMethod) {
      return TryFree(L, std::type_identity<typename Tr::Params>{});
    } else {
      return TryStatic(L, std::type_identity<typename Tr::Params>{});
    }
  }

  template <class Self, class... P>
  static int TryWith(lua_State* L, std::type_identity<std::tuple<P...>>) {
    Self* self = CheckSelf<std::remove_cv_t<Self>>(L);
    return Execute<F, Pass::Member, Flat, Self, P...>(L, self, 2, std::index_sequence_for<P...>{});
  }

  template <class... P>
  static int TryStatic(lua_State* L, std::type_identity<std::tuple<P...>>) {
    return Execute<F, Pass::None, Flat, void, P...>(L, nullptr, 1, std::index_sequence_for<P...>{});
  }

  template <class First, class... P>
  static int TryFree(lua_State* L, std::type_identity<std::tuple<First, P...>>) {
    T* self = CheckSelf<T>(L);
    constexpr Pass how = std::is_pointer_v<Bare<First>> ? Pass::Pointer : Pass::Reference;
    return Execute<F, how, Flat, T, P...>(L, self, 2, std::index_sequence_for<P...>{});
  }
};

// The C function scripts call: the first overload whose arguments fit runs. C++ exceptions
// become Lua errors carrying their message; the error is raised after the catch block ends so
// that no C++ exception object is alive while Lua unwinds.
template <class T, bool Flat, auto... Fs>
int Entry(lua_State* L) {
  bool failed = false;
  try {
    int result = -1;
    ((result < 0 ? (result = Overload<Fs, T, Flat>::Try(L)) : 0), ...);
    if (result >= 0) return result;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
    failed = true;
  }
  if (failed) return lua_error(L);
  RaiseInvalidArguments(L);
}

}  // namespace detail

// A lua_CFunction for the overloads Fs (tried in order). Method overloads are methods of T.
// Registered through ClassRegistration, which records the operation's path for its errors.
template <class T, auto... Fs>
constexpr lua_CFunction Bind() {
  return &detail::Entry<T, false, Fs...>;
}

// The flat form of F: value-type parameters and results cross as one number per field. Scripts
// reach it through a Lua shim (Shim.h) that unpacks and packs the value tables, which LuaJIT
// compiles, so no table is read or made on the C side.
template <class T, auto F>
constexpr lua_CFunction BindFlat() {
  return &detail::Entry<T, true, F>;
}

// A pure function: numbers and value types in, one number or value type (or nothing) out, and
// it never touches a script environment. Called through LuaJIT's FFI, it is compiled into the
// caller's trace, where a value result need not even become a table. Arguments arrive as
// doubles in `in`, the result leaves in `out`; 0 means success, 1 a failure whose message
// PureError() holds.
using PureFunction = int (*)(const double* in, double* out);

namespace detail {

inline std::string& PureError() {
  static std::string message;
  return message;
}

template <class T>
constexpr int PureWidth() {
  if constexpr (FlatValue<T>) {
    return static_cast<int>(std::size(ValueFields<T>::kNames));
  } else {
    static_assert(std::is_arithmetic_v<T>, "pure functions take numbers and value types only");
    return 1;
  }
}

template <class T>
T ReadPure(const double* in) {
  if constexpr (FlatValue<T>) {
    T v{};
    for (size_t k = 0; k < std::size(ValueFields<T>::kNames); ++k) {
      v.*ValueFields<T>::kMembers[k] = static_cast<float>(in[k]);
    }
    return v;
  } else {
    return static_cast<T>(in[0]);
  }
}

template <class T>
void WritePure(double* out, const T& value) {
  if constexpr (FlatValue<T>) {
    for (size_t k = 0; k < std::size(ValueFields<T>::kNames); ++k) {
      out[k] = value.*ValueFields<T>::kMembers[k];
    }
  } else {
    out[0] = static_cast<double>(value);
  }
}

template <auto F, class... P, size_t... I>
void PureInvoke(const double* in, double* out, std::index_sequence<I...>) {
  constexpr std::array<int, sizeof...(P) + 1> offsets = [] {
    std::array<int, sizeof...(P) + 1> o{};
    int next = 0;
    int k = 0;
    ((o[static_cast<size_t>(k++)] = next, next += PureWidth<Bare<P>>()), ...);
    o[sizeof...(P)] = next;
    return o;
  }();
  using R = typename Traits<decltype(F)>::Result;
  if constexpr (std::is_void_v<R>) {
    F(ReadPure<Bare<P>>(in + offsets[I])...);
  } else {
    WritePure<Bare<R>>(out, F(ReadPure<Bare<P>>(in + offsets[I])...));
  }
}

template <auto F, class... P>
int PureEntry(const double* in, double* out, std::type_identity<std::tuple<P...>>) {
  // Nothing may unwind through an FFI call: every failure becomes a status.
  try {
    PureInvoke<F, P...>(in, out, std::index_sequence_for<P...>{});
    return 0;
  } catch (const std::exception& e) {
    PureError() = e.what();
  } catch (...) {
    PureError() = "unknown error";
  }
  return 1;
}

template <auto F>
int PureCall(const double* in, double* out) noexcept {
  return PureEntry<F>(in, out, std::type_identity<typename Traits<decltype(F)>::Params>{});
}

}  // namespace detail

namespace detail {

// A parameter or result a pure function can carry: a number (not bool) or a value type, by
// value or const reference.
template <class P>
constexpr bool kPureValue = !kOutParam<P> && !kStateParam<P> && !std::is_same_v<Bare<P>, bool> &&
                            (std::is_arithmetic_v<Bare<P>> || FlatValue<Bare<P>>);

template <class R, class... P>
constexpr bool PureSignature(std::type_identity<std::tuple<P...>>) {
  const bool result = std::is_void_v<R> || kPureValue<R>;
  const bool anyValue = ((FlatValue<Bare<P>>) || ... || false) || FlatValue<Bare<R>>;
  return result && (kPureValue<P> && ...) && anyValue;
}

// A static operation whose every crossing is a number or a value type, at least one a value
// type: it can be called through the FFI.
template <auto F>
constexpr bool kPureEligible =
    !Shape<F, void>::kMethod && PureSignature<typename Traits<decltype(F)>::Result>(
                                    std::type_identity<typename Traits<decltype(F)>::Params>{});

}  // namespace detail

template <auto F>
constexpr PureFunction BindPure() {
  return &detail::PureCall<F>;
}

}  // namespace orvo::lua
