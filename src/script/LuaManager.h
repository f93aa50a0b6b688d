#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "engine/object/Ref.h"
#include "lua/LuaRef.h"

namespace orvo::lua {
class LuaState;
}

namespace Orvo {

class LuaLooper;
class LuaBridge;

// Owns the application's one script environment: creates it with the framework's loader when
// the manager is created (boot step 16), runs the first chunk at the end of the boot, ticks the
// environment every frame with a full collection on every 100th frame, and disposes it. It also
// owns the frame loop and the event bridge components once scripts start them. Main thread.
class LuaManager : public MonoSingleton<LuaManager> {
 public:
  // The environment; null before Init and after Dispose.
  std::unique_ptr<orvo::lua::LuaState> luaEnv;
  engine::Ref<LuaLooper> luaLooper;
  engine::Ref<LuaBridge> luaBridge;
  // Set false when the environment is created; scripts set and read it.
  bool HasGameStart = false;

  LuaManager();
  ~LuaManager() override;

  void InitLuaEnv();
  // Runs `script`, or "require 'main'" when absent, as the chunk "chunk". Throws ScriptError.
  void run(const std::optional<std::string>& script = std::nullopt);
  void StartHotfix(bool restart);
  void Dispose() override;
  orvo::lua::LuaState* GetLuaEnv() const { return luaEnv.get(); }

  void startLooper();
  void startBridge();
  void SendEventToLua(const std::string& key, const std::string& content);
  // A new script object of the class at `path` (through the scripts' "CsharpNewLuaClass"), or
  // an empty table when there is no bridge or the path is empty.
  orvo::lua::LuaTable NewLuaClass(const std::optional<std::string>& path);
  // Throws ScriptException "<fullPath> is not a full path" for a relative path; otherwise does
  // nothing.
  void AddSearchPath(const std::string& fullPath);
  void RemoveSeachPath(const std::string& fullPath);

  // The arguments after "--" on the host's command line; they become the global table `arg` of
  // every environment created afterwards.
  static void SetScriptArguments(std::vector<std::string> args);
  // Tools that work on the environment (the host's debugger and hot reload): `opened` runs
  // right after InitLuaEnv creates an environment, before any script runs in it; `closing`
  // just before Dispose or the manager's end closes it. Either may be empty.
  struct EnvironmentObserver {
    std::function<void(orvo::lua::LuaState&)> opened;
    std::function<void(orvo::lua::LuaState&)> closing;
  };
  static void SetEnvironmentObserver(EnvironmentObserver observer);

  // Full collections run by the per-frame tick so far (diagnostics and tests).
  int FullCollections() const { return fullCollections_; }

 protected:
  void Init() override;
  // The per-frame tick.
  void Update() override;

 private:
  static inline std::vector<std::string> scriptArguments_;
  static inline EnvironmentObserver observer_;
  int fullCollections_ = 0;
};

}  // namespace Orvo
