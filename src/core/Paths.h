#pragma once
#include <string>
#include <string_view>

namespace Orvo {

// Path joining as the framework's derived paths use it.
struct Paths {
  // Joins with "/" only where needed; a rooted second part replaces the first (like the
  // platform's path join).
  static std::string Combine(std::string_view first, std::string_view second);
  template <class... R>
  static std::string Combine(std::string_view first, std::string_view second, const R&... rest) {
    return Combine(Combine(first, second), rest...);
  }
  static bool IsRooted(std::string_view path);
  // Every backslash replaced by a forward slash.
  static std::string ForwardSlashes(std::string path);
  static std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
};

}  // namespace Orvo
