/*
 * Connects the debugger, hot reload and heap snapshot to a running game through callbacks. The
 * constructor registers an environment observer, a frame-end hook and a quit hook, each only if an
 * option calls for it, and they lead back into Impl. Opened creates the tools, FrameEnd drives
 * them and Closing lets go of the script state. Without ORVO_HAS_DEVTOOLS only the heap snapshot
 * does any work.
 */
#include "orvo/DevTools.h"

#include <filesystem>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "engine/player/Player.h"
#include "lua/HeapSnapshot.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"

#ifdef ORVO_HAS_DEVTOOLS
#include "devtools/Debugger.h"
#include "devtools/HotReload.h"
#endif

namespace orvo::host {

// The options are copied, but the player and the error stream are references and must outlive this
// object.
struct DevTools::Impl {
  HostOptions options;
  engine::Player& player;
  std::ostream& err;
  std::function<bool()> cancelled;
  int phaseHook = -1;
#ifdef ORVO_HAS_DEVTOOLS
  std::unique_ptr<devtools::Debugger> debugger;
  std::unique_ptr<devtools::HotReload> hotReload;
#endif

  Impl(const HostOptions& o, engine::Player& p, std::ostream& e, std::function<bool()> c)
      : options(o), player(p), err(e), cancelled(std::move(c)) {}

  std::string DataFolder() const {
    return player.App().dataPath;
  }

  void Opened(lua::LuaState& state) {
#ifdef ORVO_HAS_DEVTOOLS
    if (options.debugPort) {
      try {
        // A failure here is reported and not passed on, so the game runs on without a debugger.
        debugger = std::make_unique<devtools::Debugger>(
            state,
            devtools::Debugger::Options{*options.debugPort, {DataFolder() + "/Lua"}, cancelled});
        // Printed before any wait, because the editor needs the port to connect.
        err << "orvo: debugger listening on 127.0.0.1:" << debugger->Port() << std::endl;
        if (options.debugWait) {
          err << "orvo: waiting for the editor to connect before running main" << std::endl;
          debugger->WaitForConfiguration();
        }
      } catch (const std::exception& e) {
        err << "orvo: no debugger: " << e.what() << std::endl;
      }
    }
    if (options.watch) {
      if (Orvo::ConfigManager::IsUseAssetBundle) {
        err << "orvo: --watch reloads loose files; this run uses asset bundles (try --loose)\n";
      } else {
        try {
          hotReload = std::make_unique<devtools::HotReload>(state, DataFolder());
        } catch (const std::exception& e) {
          err << "orvo: no hot reload: " << e.what() << std::endl;
        }
      }
    }
#else
    (void)state;
#endif
  }

  void Closing() {
#ifdef ORVO_HAS_DEVTOOLS
    // The debugger is detached but kept, so that Finish can still reach it. The destructor calls
    // this again after the observer may have done so, hence the null checks.
    if (debugger) debugger->Detach();
    hotReload.reset();
#endif
  }

  // At the frame boundary, between script calls.
  void FrameEnd() {
#ifdef ORVO_HAS_DEVTOOLS
    // Both pointers stay null until Opened has created the tools, so earlier frames do nothing
    // here.
    if (hotReload) hotReload->Poll();
    if (debugger) debugger->Poll();
#endif
  }

  void WriteSnapshot() {
    if (options.heapSnapshotFile.empty()) return;
    Orvo::LuaManager* manager = Orvo::LuaManager::Instance();
    // Both the manager and its environment can be absent, for example when the game quits before
    // scripts start.
    lua::LuaState* env = manager != nullptr ? manager->GetLuaEnv() : nullptr;
    if (env == nullptr) {
      err << "orvo: no heap snapshot: the game has no script environment\n";
      return;
    }
    try {
      const lua::HeapSnapshotStats stats = lua::WriteHeapSnapshot(*env, options.heapSnapshotFile);
      err << "orvo: heap snapshot " << options.heapSnapshotFile << " (" << stats.objects
          << " objects)\n";
    } catch (const std::exception& e) {
      err << "orvo: " << e.what() << "\n";
    }
  }
};

DevTools::DevTools(const HostOptions& options, engine::Player& player, std::ostream& err,
                   std::function<bool()> cancelled)
    : impl_(std::make_unique<Impl>(options, player, err, std::move(cancelled))) {
  // The callbacks hold this raw pointer; it stays valid because Impl is on the heap and DevTools
  // cannot be copied.
  Impl* impl = impl_.get();
  if (options.debugPort || options.watch) {
    Orvo::LuaManager::SetEnvironmentObserver({[impl](lua::LuaState& state) { impl->Opened(state); },
                                              [impl](lua::LuaState&) { impl->Closing(); }});
    impl->phaseHook =
        player.AddPhaseHook(engine::FramePhase::FrameEnd, [impl] { impl->FrameEnd(); });
  }
  if (!options.heapSnapshotFile.empty()) player.AddQuitHook([impl] { impl->WriteSnapshot(); });
}

DevTools::~DevTools() {
  // The observer and the frame hook go first, so neither can call into the tools once Closing has
  // run.
  Orvo::LuaManager::SetEnvironmentObserver({});
  if (impl_->phaseHook >= 0) impl_->player.RemovePhaseHook(impl_->phaseHook);
  impl_->Closing();
}

void DevTools::Finish(int code) {
#ifdef ORVO_HAS_DEVTOOLS
  if (impl_->debugger) impl_->debugger->Finish(code);
#else
  (void)code;
#endif
}

}  // namespace orvo::host
