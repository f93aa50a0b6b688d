#pragma once
#include <string>

#include "lua/Callback.h"

namespace Orvo {

// Small helpers scripts call: logging, the restart hook and the start of the frame loop.
class ForLua {
 public:
  // Logs "restart game"; what a restart does is up to the scripts.
  static void restartGame();
  // Logs "start Lua Looper", then starts the frame loop and the event bridge, which read their
  // script globals anew.
  static void startLuaLooper();
  // The text is logged unformatted.
  static void ConsoleWarn(const std::string& str);
  static void ConsolePrint(const std::string& str);
  static void testCallback(const Callback<>& callback);
  static void testCallback2(const Callback<int>& callback);
};

}  // namespace Orvo
