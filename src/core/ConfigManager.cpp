/*
 * Builds the game's folder paths from what the platform reports and fills the search lists from
 * them. One writable root feeds both WriteablePath and ObbPath, and the streaming folder feeds
 * BuildABPath. Init reads IsUseAssetBundle once to choose the entries, so the flag must be set
 * before it runs; changing it later leaves the lists as they are. Dispose empties the lists.
 */
#include "core/ConfigManager.h"

#include <algorithm>

#include "core/Logger.h"
#include "core/Paths.h"
#include "core/ScriptException.h"
#include "engine/player/Application.h"

namespace Orvo {
namespace {

using engine::Application;
using engine::RuntimePlatform;

// Compares exact strings, so "a/b" and "a/b/" count as two entries. A path already present keeps
// its position even when front is true: it is not moved to the head.
bool AddUnique(std::vector<std::string>& list, const std::string& path, bool front) {
  if (std::find(list.begin(), list.end(), path) != list.end()) return false;
  if (front) {
    list.insert(list.begin(), path);
  } else {
    list.push_back(path);
  }
  return true;
}

bool IsDevicePlayer() {
  const RuntimePlatform p = Application::Platform();
  return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

}  // namespace

std::string ConfigManager::WriteablePathRoot() {
  if (Application::Platform() == RuntimePlatform::DesktopEditor) {
    return Paths::Combine(Application::DataPath(), "..", "files");
  }
  if (IsDevicePlayer()) return Application::PersistentDataPath();
  // An unexpected platform is logged on each call but still gets a usable folder, so callers need
  // no failure path.
  Logger::LogError("Check The WriteablePath");
  return Application::PersistentDataPath();
}

std::string ConfigManager::WriteablePath() { return Paths::Combine(WriteablePathRoot(), "0"); }

std::string ConfigManager::ObbPath() {
  // For example, "/x/data/app/files" first becomes "/x/obb/app/files" and then "/x/obb/app/", with
  // the slash at the end kept.
  return Paths::ReplaceAll(Paths::ReplaceAll(WriteablePathRoot(), "/data/", "/obb/"), "/files",
                           "/");
}

std::string ConfigManager::BuildInPath() { return Application::DataPath(); }

std::string ConfigManager::ovStreamingAssetsPath() {
  // On Android the data folder is the package file; "!assets" names the folder inside it.
  if (Application::Platform() == RuntimePlatform::Android) return Application::DataPath() + "!assets";
  return Application::StreamingAssetsPath();
}

std::string ConfigManager::BuildABPath() {
  return Paths::Combine(ovStreamingAssetsPath(), PlatformPath());
}

std::string ConfigManager::AssetsUrlPath() {
  if (IsDevicePlayer()) return Application::StreamingAssetsPath();
  return "file://" + Application::StreamingAssetsPath();
}

bool ConfigManager::AddLuaSearchPath(const std::string& path, bool front) {
  // The path is stored as given, without the slash conversion Init applies, so a backslash
  // spelling does not match an entry Init added.
  return AddUnique(luaSearchPaths, path, front);
}

bool ConfigManager::AddResSearchPath(const std::string& path, bool front) {
  return AddUnique(resSearchPaths, path, front);
}

bool ConfigManager::AddPbSearchPath(const std::string& path, bool front) {
  return AddUnique(pbSearchPaths, path, front);
}

std::string ConfigManager::ToPackagePath(std::string path) {
  // Slashes are converted first so that a trailing backslash is recognised too: "D:\lua" and
  // "D:\lua\" both give "D:/lua/?.lua". An empty path gives "?.lua", and testing for it first
  // keeps back() off an empty string.
  path = Paths::ForwardSlashes(std::move(path));
  if (path.empty() || path.back() == '/') return path + "?.lua";
  return path + "/?.lua";
}

std::string ConfigManager::AddSearchPath(const std::string& fullPath) {
  if (!Paths::IsRooted(fullPath)) throw ScriptException(fullPath + " is not a full path");
  return ToPackagePath(fullPath);
}

void ConfigManager::Init() {
  Logger::Log("是否使用AssetBundle {0}", IsUseAssetBundle);
  // Converts slashes before the duplicate test, so two spellings of one path make one entry. The
  // log line is written even when the entry was already there.
  const auto add = [](std::vector<std::string>& list, const char* label, std::string entry) {
    entry = Paths::ForwardSlashes(std::move(entry));
    AddUnique(list, entry, false);
    Logger::Log(label, entry);
  };
  if (IsUseAssetBundle) {
    // Order matters in each pair: entries are appended, so the writable folder has to be added
    // before the built-in one to be found first.
    add(luaSearchPaths, "AddLuaSearchPath: {0}", Paths::Combine(WriteablePath(), "lua_?.txt.ov"));
    add(luaSearchPaths, "AddLuaSearchPath: {0}", Paths::Combine(BuildABPath(), "lua_?.txt.ov"));
    add(resSearchPaths, "AddResSearchPath: {0}", WriteablePath());
    add(resSearchPaths, "AddResSearchPath: {0}", BuildABPath());
    add(pbSearchPaths, "AddPbSearchPath: {0}",
        Paths::Combine(WriteablePath(), "protobuf_?.bytes.ov"));
    add(pbSearchPaths, "AddPbSearchPath: {0}", Paths::Combine(BuildABPath(), "protobuf_?.bytes.ov"));
  } else {
    const std::string data = Application::DataPath();
    add(luaSearchPaths, "AddLuaSearchPath: {0}", Paths::Combine(data, "Lua", "?.lua"));
    add(resSearchPaths, "AddResSearchPath: {0}", Paths::Combine(data, "OVAssets"));
    add(pbSearchPaths, "AddPbSearchPath: {0}", Paths::Combine(data, "Protobuf", "?.pb"));
  }
}

void ConfigManager::Dispose() {
  luaSearchPaths.clear();
  resSearchPaths.clear();
  pbSearchPaths.clear();
}

}  // namespace Orvo
