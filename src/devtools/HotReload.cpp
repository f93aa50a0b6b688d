/*
 * Turns files changed on disk into reloaded Lua modules and assets while the game runs. Poll
 * drains the watcher and sends each path one of two ways: a path that fits a Lua search pattern
 * goes to ReloadScript, any other to ReloadAsset. Both routes add their outcome to the one Result
 * that Poll returns. Matching relies on canonical folder paths, because the watcher reports files
 * under canonical folders.
 */
#include "devtools/HotReload.h"

#include <filesystem>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "devtools/ModuleReloader.h"
#include "devtools/SourceMap.h"
#include "engine/content/AssetSystem.h"
#include "engine/player/Player.h"
#include "lua/LuaState.h"
#include "resources/ResourceManager.h"

namespace orvo::devtools {
namespace {

// The folders the loose-file search paths read scripts from ("<data>/Lua" of "<data>/Lua/?.lua").
std::vector<std::string> ScriptFolders() {
  std::vector<std::string> folders;
  for (const std::string& pattern : Orvo::ConfigManager::Instance()->LuaSearchPaths()) {
    const size_t mark = pattern.find('?');
    if (mark == std::string::npos) continue;
    // Searches back from the mark, so "mods/?/init.lua" gives "mods"; a bare "?.lua" has no slash
    // there and adds no folder.
    const size_t slash = pattern.rfind('/', mark);
    if (slash != std::string::npos) folders.push_back(pattern.substr(0, slash));
  }
  return folders;
}

// "Game/ui/Login:12: unexpected symbol" names the chunk; the user wants the file and line.
std::string Located(const std::string& message, const std::string& chunk, const std::string& file) {
  const std::string prefix = chunk + ":";
  if (message.rfind(prefix, 0) == 0) return file + ":" + message.substr(prefix.size());
  return file + ": " + message;
}

}  // namespace

HotReload::HotReload(lua::LuaState& state, std::string dataFolder)
    : state_(state), dataFolder_(CanonicalPath(dataFolder)) {
  std::vector<std::string> folders = ScriptFolders();
  // May overlap the script folders: the watcher ignores a folder whose watch descriptor it already
  // holds.
  folders.push_back(dataFolder_);
  watcher_ = std::make_unique<FileWatcher>(folders);
}

std::optional<std::string> HotReload::ModuleOfFile(const std::string& file) {
  const std::string path = CanonicalPath(file);
  for (const std::string& pattern : Orvo::ConfigManager::Instance()->LuaSearchPaths()) {
    const size_t mark = pattern.find('?');
    if (mark == std::string::npos) continue;
    const size_t slash = pattern.rfind('/', mark);
    if (slash == std::string::npos) continue;
    // The folder part is made canonical like the watcher's paths; the rest stays a pattern.
    const std::string prefix =
        CanonicalPath(pattern.substr(0, slash)) + pattern.substr(slash, mark - slash);
    const std::string suffix = pattern.substr(mark + 1);
    // The strict size test keeps prefix and suffix from overlapping and the module name from being
    // empty. With "/data/Lua/?.lua", the path "/data/Lua/ui/Login.lua" yields "ui/Login". The
    // first pattern that fits wins.
    if (path.size() > prefix.size() + suffix.size() && path.rfind(prefix, 0) == 0 &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
    }
  }
  return std::nullopt;
}

HotReload::Result HotReload::Poll() {
  Result result;
  for (const std::string& file : watcher_->TakeChanges()) {
    if (ModuleOfFile(file)) {
      ReloadScript(file, result);
    } else {
      ReloadAsset(file, result);
    }
  }
  return result;
}

void HotReload::ReloadScript(const std::string& file, Result& result) {
  // Dereferenced unchecked: callers must have seen ModuleOfFile succeed for this file, as Poll
  // does.
  const std::string module = *ModuleOfFile(file);
  const std::vector<std::string> keys = ModuleReloader::LoadedKeys(state_, module);
  if (keys.empty()) return;  // not required yet: the next require reads the new file anyway
  // Through the game's own loader, so that the search order and the chunk name are require's.
  std::string name = module;
  std::optional<std::vector<uint8_t>> bytes;
  try {
    bytes = Orvo::ResourceManager::FindScript(name, nullptr);
  } catch (const std::exception& e) {
    Orvo::Logger::LogError("hot reload failed: " + file + ": " + e.what());
    // The lookup failed before any key was reloaded, so the first key stands for them all.
    result.failed.push_back(keys.front());
    return;
  }
  if (!bytes) return;
  const std::string code(bytes->begin(), bytes->end());
  // Each loaded key is reloaded on its own from the same code, so one can fail while another
  // succeeds.
  for (const std::string& key : keys) {
    const ModuleReloader::Outcome outcome = ModuleReloader::Reload(state_, key, code, "@" + name);
    if (outcome.ok) {
      Orvo::Logger::Log("hot reload: " + key + " from " + file);
      result.reloaded.push_back(key);
    } else {
      Orvo::Logger::LogError("hot reload failed: " + Located(outcome.error, name, file) + " (" +
                             key + " keeps its old version)");
      result.failed.push_back(key);
    }
  }
}

void HotReload::ReloadAsset(const std::string& file, Result& result) {
  // The added slash keeps a sibling such as "/game/data2" from matching "/game/data". Below,
  // "/game/data/ui/a.png" becomes "Assets/ui/a.png".
  if (file.rfind(dataFolder_ + "/", 0) != 0) return;
  const std::string projectPath = "Assets/" + file.substr(dataFolder_.size() + 1);
  engine::Player* player = engine::Player::Current();
  if (player == nullptr) return;
  // A count of zero is neither logged nor recorded as failed.
  if (player->Assets().ReloadLoose(projectPath) > 0) {
    Orvo::Logger::Log("hot reload: " + projectPath);
    result.reloaded.push_back(projectPath);
  }
}

}  // namespace orvo::devtools
