/*
 * Maps keys to names and back through tables indexed by the enum's own order, so a change to the
 * order of Key must be made in these tables too. KeyFromName tries aliases, named keys, single
 * characters and the Alpha names in turn, ignoring case. KeyName works by ranges, and for every
 * enumerator its result leads back to the same key.
 */
#include "engine/events/Keys.h"

#include <array>
#include <cctype>

namespace engine {
namespace {

constexpr std::array<std::string_view, 10> kNamed = {
    "Unknown", "Escape", "Return", "Space", "Backspace", "Tab", "Up", "Down", "Left", "Right"};
constexpr std::array<std::string_view, 10> kAlpha = {"Alpha0", "Alpha1", "Alpha2", "Alpha3",
                                                     "Alpha4", "Alpha5", "Alpha6", "Alpha7",
                                                     "Alpha8", "Alpha9"};
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, which non-ASCII bytes become
    // where plain char is signed.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

Key KeyFromName(std::string_view name) {
  if (SameName(name, "Back")) return Key::Escape;
  if (SameName(name, "Enter")) return Key::Return;
  for (size_t i = 1; i < kNamed.size(); ++i) {
    if (SameName(name, kNamed[i])) return static_cast<Key>(i);
  }
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Needs A to Z to be contiguous in the enum: "c" becomes 'C' and gives Key::A + 2, which is
    // Key::C.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
  }
  for (size_t i = 0; i < kAlpha.size(); ++i) {
    if (SameName(name, kAlpha[i]))
      return static_cast<Key>(static_cast<int>(Key::Alpha0) + static_cast<int>(i));
  }
  return Key::Unknown;
}

std::string_view KeyName(Key key) {
  const int k = static_cast<int>(key);
  if (k < static_cast<int>(kNamed.size())) return kNamed[static_cast<size_t>(k)];
  if (key >= Key::A && key <= Key::Z)
    return kLetters.substr(static_cast<size_t>(k - static_cast<int>(Key::A)), 1);
  if (key >= Key::Alpha0 && key <= Key::Alpha9)
    return kAlpha[static_cast<size_t>(k - static_cast<int>(Key::Alpha0))];
  return kNamed[0];
}

}  // namespace engine
