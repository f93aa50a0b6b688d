/*
 * Builds bundle and asset names by plain string conversion, with no state and no file access.
 * Script and asset names share one flattening step, while descriptor names keep their separators.
 */
#include "resources/BundleNames.h"

#include <stdexcept>

namespace Orvo {
namespace {

// Tests the range itself, so the result does not depend on the locale and bytes of non-ASCII
// characters pass unchanged.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Flatten(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    c = (c == '/' || c == '\\') ? '_' : Lower(c);
  return out;
}

}  // namespace

std::string BundleNames::LuaPart(std::string_view luaPath) {
  return Flatten(luaPath);
}

std::string BundleNames::PbPart(std::string_view pbPath) {
  std::string out(pbPath);
  for (char& c : out)
    c = Lower(c);
  return out;
}

std::string BundleNames::AssetBundle(std::string_view fullPath) {
  if (fullPath.size() < 7) {
    throw std::invalid_argument("an asset path has at least 7 characters (\"Assets/...\"): \"" +
                                std::string(fullPath) + "\"");
  }
  // "Assets/UI/Login.tpl" loses "Assets/" and becomes "ui_login.tpl.ov". The prefix is cut by
  // length and its text is not checked.
  return Flatten(fullPath.substr(7)) + kExtension;
}

std::string BundleNames::SpriteAssetPath(std::string_view path) {
  if (path.size() < 3) {
    throw std::invalid_argument("a sprite path ends in a three-letter extension: \"" +
                                std::string(path) + "\"");
  }
  // Only the three letters go and the dot stays: "UI/a.png" gives "Assets/OVBuilder/UI/a.asset".
  return "Assets/OVBuilder/" + std::string(path.substr(0, path.size() - 3)) + "asset";
}

std::string BundleNames::Fill(std::string_view pattern, std::string_view part) {
  std::string out(pattern);
  const size_t at = out.find('?');
  // Only the first "?" is replaced; a pattern without one comes back unchanged.
  if (at != std::string::npos) out.replace(at, 1, part);
  return out;
}

std::string BundleNames::LuaAssetName(std::string_view luaPath) {
  const size_t slash = luaPath.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? luaPath : luaPath.substr(slash + 1));
}

}  // namespace Orvo
