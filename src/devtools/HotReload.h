#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devtools/FileWatcher.h"

namespace orvo::lua {
class LuaState;
}

namespace orvo::devtools {

// `orvo run --watch`: watches the game's loose-file script folders and its data folder, and at
// each Poll (the host calls it at the frame boundary) reloads what changed: a loaded script
// module in place (ModuleReloader), and assets loaded from loose files (sprites, textures, text
// assets) in place. A module that fails keeps its old version; the failure (file, line, message)
// goes to Logger.LogError, so to the console and the log file. Main thread.
class HotReload {
 public:
  // `dataFolder` is the game's Assets folder. Throws std::system_error without inotify.
  HotReload(lua::LuaState& state, std::string dataFolder);

  struct Result {
    std::vector<std::string> reloaded;  // modules and asset paths reloaded
    std::vector<std::string> failed;    // modules that kept their old version
  };
  Result Poll();

  // The module a script file is loaded as ("Game/ui/Login"), by the loose-file search paths;
  // empty for a file outside them.
  static std::optional<std::string> ModuleOfFile(const std::string& file);

 private:
  void ReloadScript(const std::string& file, Result& result);
  void ReloadAsset(const std::string& file, Result& result);

  lua::LuaState& state_;
  std::string dataFolder_;
  std::unique_ptr<FileWatcher> watcher_;
};

}  // namespace orvo::devtools
