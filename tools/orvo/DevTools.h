#pragma once
#include <functional>
#include <memory>
#include <ostream>

#include "orvo/HostOptions.h"

namespace engine {
class Player;
}

namespace orvo::host {

// The script authors' tools a run asked for (--watch, --debug, --debug-wait, --heap-snapshot),
// attached to the game's script environment when the boot creates it. Lives for one RunGame,
// on its stack; destroying it detaches everything before the Player goes.
class DevTools {
 public:
  // `cancelled` ends a wait for the editor (the run was interrupted).
  DevTools(const HostOptions& options, engine::Player& player, std::ostream& err,
           std::function<bool()> cancelled);
  ~DevTools();
  DevTools(const DevTools&) = delete;
  DevTools& operator=(const DevTools&) = delete;

  // The run has ended with `code`: tells the debugger's client. (The heap snapshot is written
  // by a quit hook, while the scripts' state is still whole.)
  void Finish(int code);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvo::host
