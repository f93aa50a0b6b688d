/*
 * Logs each call to the console and answers permission queries from two sets that share no name:
 * Call moves a permission between granted_ and refused_, and RequestPermission adds to granted_
 * only what refused_ does not hold.
 */
#include "engine/android/standin/StandInActivity.h"

#include "engine/console/Console.h"
#include "engine/player/ObjectMessages.h"

namespace engine {

namespace {

void LogCall(const std::string& method, const std::string& arg) {
  Console::Log("Activity." + method + "(" + arg + ")");
}

}  // namespace

void StandInActivity::Call(const std::string& method, const std::string& arg) {
  LogCall(method, arg);
  if (method == "grantPermission") {
    granted_.insert(arg);
    // Dropping the refusal keeps the name from being in both sets.
    refused_.erase(arg);
  } else if (method == "revokePermission") {
    granted_.erase(arg);
    refused_.insert(arg);
  } else if (method == "sendMessage") {
    ObjectMessages::Post("OrvoBridge", "CallBack", arg);
  }
}

std::optional<std::string> StandInActivity::CallString(const std::string& method,
                                                       const std::string& arg) {
  LogCall(method, arg);
  return std::string();
}

bool StandInActivity::CallBool(const std::string& method, const std::string& arg) {
  LogCall(method, arg);
  return false;
}

int StandInActivity::CallInt(const std::string& method, const std::string& arg) {
  LogCall(method, arg);
  return 0;
}

bool StandInActivity::HasPermission(const std::string& permission) {
  LogCall("hasPermission", permission);
  return granted_.count(permission) > 0;
}

void StandInActivity::RequestPermission(const std::string& permission) {
  LogCall("requestPermission", permission);
  // A permission in neither set reads as not granted until it is requested. After a revoke,
  // requests change nothing until grantPermission clears the refusal.
  if (!refused_.count(permission)) granted_.insert(permission);
}

}  // namespace engine
