#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvo::devtools {

// `path` made absolute with links and dots resolved as far as it exists; `path` itself when
// that fails. Files are compared in this form, whatever way the watcher or the runtime names them.
std::string CanonicalPath(const std::string& path);

// Chunk names to script files and back, for the debugger. A module is loaded under the chunk
// name "@Game/ui/Login" in loose-file mode and "@game_ui_login" (its bundle name) in asset-bundle
// mode; both map to the file Assets/Lua/Game/ui/Login.lua of the game folder, so an editor opens
// the same file whichever mode the game runs in.
class SourceMap {
 public:
  // `luaFolders`: the folders holding the game's scripts (Assets/Lua first).
  explicit SourceMap(std::vector<std::string> luaFolders);

  // The file of a chunk name ("@..." as the runtime reports it); empty when it has none.
  std::optional<std::string> FileOf(const std::string& chunk);
  // Every chunk name the file can be loaded under.
  std::vector<std::string> ChunksOf(const std::string& file);

 private:
  void Scan();
  std::vector<std::string> folders_;
  std::map<std::string, std::string> files_;  // chunk name -> file
  std::set<std::string> misses_;              // chunk names with no file at the last scan
};

}  // namespace orvo::devtools
