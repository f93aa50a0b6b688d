#pragma once
#include <exception>
#include <string>
#include <string_view>

#include "core/Logger.h"
#include "lua/ScriptError.h"

namespace Orvo {

// Runs a call into scripts; an error is logged as one line through Logger.LogError: the
// prefix, the message, a line break and the stack trace (a script error also goes to
// Logger.LogException, which may show it). Returns false when it failed.
template <class F>
bool GuardedCall(std::string_view prefix, F&& call) {
  try {
    call();
    return true;
  } catch (const orvo::lua::ScriptError& e) {
    Logger::LogException(std::string(prefix) + e.Message() + "\n" + e.Traceback());
  } catch (const std::exception& e) {
    Logger::LogError(std::string(prefix) + e.what() + "\n");
  }
  return false;
}

}  // namespace Orvo
