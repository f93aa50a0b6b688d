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

template <class P>
bool IsArg(lua_State* L, int index) {
  if constexpr (kStateParam<P>) {
    return true;
  } else {
    return Stack<Bare<P>>::Is(L, index);
  }
}

template <class P>
Bare<P> GetArg(lua_State* L, int index) {
  if constexpr (kStateParam<P>) {
    return L;
  } else {
    return Stack<Bare<P>>::Get(L, index);
  }
}

template <class Tuple>
struct Arity;
template <class... P>
struct Arity<std::tuple<P...>> {
  static constexpr int kLua = ((kStateParam<P> ? 0 : 1) + ... + 0);
};

// Argument positions on the Lua stack: state parameters take none.
template <class... P, size_t... I>
constexpr std::array<int, sizeof...(P)> Positions(std::index_sequence<I...>, int first) {
  std::array<int, sizeof...(P)> out{};
  [[maybe_unused]] int next = first;
  ((out[I] = next, next += kStateParam<P> ? 0 : 1), ...);
  return out;
}

// How F receives self: not at all (static), as `this`, or as its first argument.
enum class Pass { None, Member, Pointer, Reference };

// Calls F with self and the arguments at `first`...; pushes results, returns their count.
template <auto F, Pass How, class Self, class... P, size_t... I>
int Execute(lua_State* L, Self* self, [[maybe_unused]] int first, std::index_sequence<I...> seq) {
  [[maybe_unused]] constexpr auto pos = Positions<P...>(seq, 0);
  std::tuple<Bare<P>...> args{GetArg<P>(L, first + pos[I])...};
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
    Stack<Bare<R>>::Push(L, invoke());
    count = 1;
  }
  ((kOutParam<P> ? (Stack<Bare<P>>::Push(L, std::get<I>(args)), ++count) : 0), ...);
  return count;
}

template <class... P, size_t... I>
bool Match(lua_State* L, int first, [[maybe_unused]] std::index_sequence<I...> seq) {
  [[maybe_unused]] constexpr auto pos = Positions<P...>(seq, 0);
  constexpr int lua = Arity<std::tuple<P...>>::kLua;
  // Extra arguments are accepted only when they are nil.
  for (int i = first + lua, top = lua_gettop(L); i <= top; ++i) {
    if (!lua_isnil(L, i)) return false;
  }
  return (IsArg<P>(L, first + pos[I]) && ...);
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

template <class Tuple>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
  using type = std::tuple<Rest...>;
};

// Tries one overload. Returns -1 when the arguments do not fit.
template <auto F, class T>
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
    if (!Match<P...>(L, 2, std::index_sequence_for<P...>{})) return -1;
    Self* self = CheckSelf<std::remove_cv_t<Self>>(L);
    return Execute<F, Pass::Member, Self, P...>(L, self, 2, std::index_sequence_for<P...>{});
  }

  template <class... P>
  static int TryStatic(lua_State* L, std::type_identity<std::tuple<P...>>) {
    if (!Match<P...>(L, 1, std::index_sequence_for<P...>{})) return -1;
    return Execute<F, Pass::None, void, P...>(L, nullptr, 1, std::index_sequence_for<P...>{});
  }

  template <class First, class... P>
  static int TryFree(lua_State* L, std::type_identity<std::tuple<First, P...>>) {
    if (!Match<P...>(L, 2, std::index_sequence_for<P...>{})) return -1;
    T* self = CheckSelf<T>(L);
    constexpr Pass how = std::is_pointer_v<Bare<First>> ? Pass::Pointer : Pass::Reference;
    return Execute<F, how, T, P...>(L, self, 2, std::index_sequence_for<P...>{});
  }
};

// The C function scripts call: the first overload whose arguments fit runs. C++ exceptions
// become Lua errors carrying their message; the error is raised after the catch block ends so
// that no C++ exception object is alive while Lua unwinds.
template <class T, auto... Fs>
int Entry(lua_State* L) {
  bool failed = false;
  try {
    int result = -1;
    ((result < 0 ? (result = Overload<Fs, T>::Try(L)) : 0), ...);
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
// Push it as a C closure whose first upvalue is the operation's path (error messages).
template <class T, auto... Fs>
constexpr lua_CFunction Bind() {
  return &detail::Entry<T, Fs...>;
}

}  // namespace orvo::lua
