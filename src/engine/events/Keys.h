#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// Keys the engine knows by name. Escape is also the phone's "back" button.
enum class Key : uint8_t {
  Unknown,
  Escape,
  Return,
  Space,
  Backspace,
  Tab,
  Up,
  Down,
  Left,
  Right,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
};
inline constexpr int kKeyCount = static_cast<int>(Key::Alpha9) + 1;

// "Escape", "Return", "A", "Alpha1"...; case-insensitive, with "Back" for Escape, "Enter" for
// Return and "1" for Alpha1. Unknown for any other name.
Key KeyFromName(std::string_view name);
std::string_view KeyName(Key key);

}  // namespace engine
