#pragma once
#include <string>
#include <vector>

namespace orvo::lua {
class LuaState;
}

namespace orvo::devtools {

// Replaces a loaded module by a new version of its code while the game runs. Main thread,
// between script calls.
class ModuleReloader {
 public:
  struct Outcome {
    bool ok = false;
    std::string error;  // the script runtime's message ("Game/ui/Login:12: ...") when not ok
  };

  // The keys of package.loaded that name the module at `slashName` ("Game/ui/Login" is loaded
  // as "Game.ui.Login" or "Game/ui/Login").
  static std::vector<std::string> LoadedKeys(lua::LuaState& state, const std::string& slashName);

  // Loads `code` as the chunk `chunkName` and runs it as require would (with the key as its
  // argument). If both the old and the new module are tables, the old table stays the module:
  // its functions (also those of tables nested in it, such as classes) are replaced by the new
  // ones, fields the new version adds are added, and other values (the state) are kept. The new
  // functions share the upvalues of the old ones by name, except functions, so module locals
  // keep their values. Then, if the module has a function "__reload", it is called as
  // module.__reload(fresh), with the table the new code returned (to carry or migrate state).
  // Finally references to the old functions in the globals, the registry and their upvalues are
  // pointed at the new ones. A chunk that does not compile, raises, or whose hook raises leaves
  // the old version as it was.
  static Outcome Reload(lua::LuaState& state, const std::string& key, const std::string& code,
                        const std::string& chunkName);
};

}  // namespace orvo::devtools
