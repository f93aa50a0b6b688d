/*
 * Gives scripts static entry points that pass text on to Logger and start LuaManager's looper and
 * then its bridge. The two test functions call straight back into the script between two log
 * lines.
 */
#include "script/ForLua.h"

#include "core/Logger.h"
#include "script/LuaManager.h"

namespace Orvo {

void ForLua::restartGame() {
  Logger::Log("restart game");
}

void ForLua::startLuaLooper() {
  Logger::Log("start Lua Looper");
  LuaManager::Instance()->startLooper();
  LuaManager::Instance()->startBridge();
}

// Logged at error level.
void ForLua::ConsoleWarn(const std::string& str) {
  Logger::LogError(str);
}

void ForLua::ConsolePrint(const std::string& str) {
  Logger::Log(str);
}

void ForLua::testCallback(const Callback<>& callback) {
  Logger::Log("testCallback");
  callback();
  Logger::Log("testCallback end");
}

void ForLua::testCallback2(const Callback<int>& callback) {
  Logger::Log("testCallback");
  callback(1);
  Logger::Log("testCallback end");
}

}  // namespace Orvo
