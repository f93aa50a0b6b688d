/*
 * Builds and rewrites path strings as plain text, without looking at the file system.
 */
#include "core/Paths.h"

#include <algorithm>

namespace Orvo {

bool Paths::IsRooted(std::string_view path) {
  if (path.empty()) return false;
  if (path[0] == '/' || path[0] == '\\') return true;
  // A drive letter ("C:") roots a path on the development editor's home platform too.
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string Paths::Combine(std::string_view first, std::string_view second) {
  if (second.empty()) return std::string(first);
  // A rooted second part wins outright: "data" with "/tmp/x" gives "/tmp/x".
  if (first.empty() || IsRooted(second)) return std::string(second);
  const char last = first.back();
  if (last == '/' || last == '\\' || last == ':') return std::string(first) + std::string(second);
  return std::string(first) + "/" + std::string(second);
}

std::string Paths::ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string Paths::ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty search text matches at every position, so the loop below might never end.
  if (from.empty()) return text;
  size_t at = 0;
  while ((at = text.find(from, at)) != std::string::npos) {
    text.replace(at, from.size(), to);
    // Skips the inserted text, so a replacement that contains the search text is not replaced
    // again: "a" to "aa" turns "ba" into "baa".
    at += to.size();
  }
  return text;
}

}  // namespace Orvo
