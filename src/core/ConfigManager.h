#pragma once
#include <string>
#include <vector>

#include "core/MonoSingleton.h"

namespace Orvo {

// Knows where things are: the load mode (asset bundles or loose files), the platform's folders
// and three ordered search lists (Lua file patterns, bundle folders, descriptor patterns), which
// the loaders walk in order so that the writable folder wins over what shipped.
class ConfigManager : public MonoSingleton<ConfigManager> {
 public:
  // Keys under which development tooling stores the two mode choices.
  static constexpr const char* kIsUseAssetBundleKey = "IsUseAssetBundle";
  static constexpr const char* kEditorServerModeKey = "EditorServerMode";

  // Asset-bundle mode when true (what a shipped game runs in), loose-file mode when false.
  static inline bool IsUseAssetBundle = true;
  // Which game-server environment scripts should use; 1 is the internal test server.
  static int ServerMode() { return serverMode_; }
  static bool IsUseInnerTestServer() { return serverMode_ == 1; }
  // Has no effect: the flag follows ServerMode.
  static void SetIsUseInnerTestServer(bool /*value*/) {}

  static std::string PlatformPath() { return "android"; }
  static std::string WriteablePathRoot();
  static std::string WriteablePath();
  static std::string ObbPath();
  static std::string BuildInPath();
  static std::string ovStreamingAssetsPath();
  static std::string BuildABPath();
  static std::string AssetsUrlPath();

  const std::vector<std::string>& LuaSearchPaths() const { return luaSearchPaths; }
  const std::vector<std::string>& ResSearchPaths() const { return resSearchPaths; }
  const std::vector<std::string>& PbSearchPaths() const { return pbSearchPaths; }

  // Adds the path unless present (then the list is unchanged and the result false); front
  // inserts it before all others.
  bool AddLuaSearchPath(const std::string& path, bool front);
  bool AddResSearchPath(const std::string& path, bool front);
  bool AddPbSearchPath(const std::string& path, bool front);

  // A folder as a Lua file pattern: forward slashes, then "?.lua" or "/?.lua" appended.
  static std::string ToPackagePath(std::string path);
  // The Lua file pattern of a rooted folder (it is not added to any list). Throws
  // ScriptException "<fullPath> is not a full path" for a relative path.
  std::string AddSearchPath(const std::string& fullPath);

  void Dispose() override;

 protected:
  void Init() override;

 private:
  static inline int serverMode_ = 0;
  std::vector<std::string> luaSearchPaths;
  std::vector<std::string> resSearchPaths;
  std::vector<std::string> pbSearchPaths;
};

}  // namespace Orvo
