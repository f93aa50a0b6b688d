#pragma once
#include <string>
#include <string_view>

namespace Orvo {

// The rules that name bundle files in asset-bundle mode, shared by the running game and the
// bundle builder so that both always agree. Lower case is ASCII lower case.
struct BundleNames {
  static constexpr const char* kExtension = ".ov";
  // The search patterns of scripts and descriptors; "?" stands for the converted name.
  static constexpr const char* kLuaPattern = "lua_?.txt.ov";
  static constexpr const char* kPbPattern = "protobuf_?.bytes.ov";

  // A module path ("Game/ui/Login") as it fills the Lua pattern: every "/" and backslash
  // becomes "_", lower case ("game_ui_login").
  static std::string LuaPart(std::string_view luaPath);
  // A descriptor name as it fills the descriptor pattern: lower case.
  static std::string PbPart(std::string_view pbPath);
  // The bundle of an asset: the project path without its first 7 characters ("Assets/"),
  // separators as "_", lower case, ".ov" appended. Throws std::invalid_argument for a path
  // shorter than 7 characters.
  static std::string AssetBundle(std::string_view fullPath);
  // The data asset that wraps a sprite: "Assets/OVBuilder/" + the path without its last 3
  // characters + "asset". Throws std::invalid_argument for a path shorter than 3 characters.
  static std::string SpriteAssetPath(std::string_view path);

  // The pattern with its "?" replaced by `part`.
  static std::string Fill(std::string_view pattern, std::string_view part);
  // The bundle files of a module path and of a descriptor name.
  static std::string LuaBundle(std::string_view luaPath) {
    return Fill(kLuaPattern, LuaPart(luaPath));
  }
  static std::string PbBundle(std::string_view pbPath) { return Fill(kPbPattern, PbPart(pbPath)); }
  // The name of the asset inside a script bundle: the module path's last segment, case kept.
  static std::string LuaAssetName(std::string_view luaPath);
};

}  // namespace Orvo
