#pragma once
#include <string>

#include "bindings/Bindings.h"
#include "core/ConfigManager.h"
#include "core/DefaultScenes.h"
#include "core/Logger.h"
#include "engine/console/Console.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "support/TestPlayer.h"

namespace orvo::test {

// A headless game on virtual time with the script host running: the bindings installed, the
// managers of the script host created in loose-file mode (unless asked otherwise), and the
// console captured. Scripts are written into the game folder before Start.
class ScriptGame {
 public:
  explicit ScriptGame(double step = 0.1) : player_(step) {
    bindings::Install();
    Orvo::RegisterFrameworkTypes();
    Orvo::Logger::LogLevel = 1;
  }
  ~ScriptGame() {
    Orvo::Logger::LogLevel = 0;
    Orvo::ConfigManager::IsUseAssetBundle = true;
  }

  void Write(const std::string& relative, const std::string& content) {
    player_.Game().Write(relative, content);
  }
  void Start(bool assetBundles = false) {
    Orvo::ConfigManager::IsUseAssetBundle = assetBundles;
    Orvo::ConfigManager::Instance()->Startup();
    Orvo::LuaManager::Instance()->Startup();
  }
  // Runs a chunk in the game's environment (throws ScriptError).
  void Run(const std::string& code) { Orvo::LuaManager::Instance()->run(code); }
  void Frames(int n) { player_.Frames(n); }
  lua::LuaState& Env() { return *Orvo::LuaManager::Instance()->GetLuaEnv(); }
  engine::Player& Player() { return player_.Get(); }
  const TempDir& Folder() const { return player_.Game(); }
  engine::ConsoleCapture& Console() { return console_; }
  int Count(const std::string& fragment) const {
    int n = 0;
    for (const auto& line : console_.Lines())
      n += line.text.find(fragment) != std::string::npos;
    return n;
  }

 private:
  engine::ConsoleCapture console_;
  TestPlayer player_;
};

}  // namespace orvo::test
