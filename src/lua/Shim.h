#pragma once
// The shape of a function's value-type crossings, for the Lua shims that let value types cross
// as numbers (ClassRegistration::AddFlat builds and caches the shim of each shape).
#include <string>

#include "lua/Function.h"

namespace orvo::lua::detail {

template <class P>
char ShapeChar() {
  if constexpr (FlatValue<Bare<P>>) {
    return static_cast<char>('0' + static_cast<int>(ValueFields<Bare<P>>::kKind));
  } else {
    return 'a';
  }
}

template <class... P>
std::string ParamShape(std::type_identity<std::tuple<P...>>) {
  if constexpr ((kOutParam<P> || ...)) return "!";  // in-out results: no shim
  std::string out;
  ((kStateParam<P> ? void() : void(out += ShapeChar<P>())), ...);
  return out;
}

template <class First, class... P>
std::string FreeMethodShape(std::type_identity<std::tuple<First, P...>>) {
  return ParamShape(std::type_identity<std::tuple<P...>>{});
}

// "m" or "s" (method or static), a letter per Lua argument ("a" any, a digit a value type),
// ":", and the result ("v" none). Empty when no value type crosses, unless `always`.
template <auto F, class T>
std::string FlatShape(bool always = false) {
  using Tr = Traits<decltype(F)>;
  using S = Shape<F, T>;
  std::string params;
  if constexpr (S::kFreeMethod) {
    params = FreeMethodShape(std::type_identity<typename Tr::Params>{});
  } else {
    params = ParamShape(std::type_identity<typename Tr::Params>{});
  }
  using R = typename Tr::Result;
  std::string result = "v";
  if constexpr (!std::is_void_v<R>) result = std::string(1, ShapeChar<R>());
  const bool any = params.find_first_of("0123456") != std::string::npos ||
                   (result[0] != 'a' && result[0] != 'v');
  if ((!any && !always) || params == "!") return {};
  return std::string(S::kMethod ? "m" : "s") + params + ":" + result;
}

}  // namespace orvo::lua::detail
