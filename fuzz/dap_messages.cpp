// The debugger's side of the connection on hostile bytes: the framing, then every request the
// frames carry, answered by a real debugger on a real script environment. Requests that run
// script code (evaluate, setVariable) are left out: running what the editor asks is their job.
#include <cstdint>
#include <string>
#include <vector>

#include "devtools/DapChannel.h"
#include "devtools/Debugger.h"
#include "fuzz/FuzzSeeds.h"
#include "lua/LuaState.h"

namespace {

std::string Frame(const std::string& json) {
  return "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
}

std::string Request(const std::string& command, const std::string& arguments) {
  return Frame(R"({"seq":1,"type":"request","command":")" + command + R"(","arguments":)" +
               arguments + "}");
}

std::vector<std::string> Seeds() {
  return {
      Request("initialize", R"({"adapterID":"x"})") + Request("attach", "{}") +
          Request("configurationDone", "{}"),
      Request(
          "setBreakpoints",
          R"({"source":{"path":"/g/Assets/Lua/Game/logic.lua"},"breakpoints":[{"line":3,"condition":"x > 1","hitCondition":">= 2","logMessage":"x={x}"}]})"),
      Request("setExceptionBreakpoints", R"({"filters":["uncaught"]})") + Request("threads", "{}") +
          Request("stackTrace", R"({"threadId":1})"),
      Request("scopes", R"({"frameId":1})") + Request("variables", R"({"variablesReference":1})") +
          Request("continue", "{}") + Request("next", R"({"threadId":2})") + Request("pause", "{}"),
      "Content-Length: 5\r\n\r\n{\"a\":Content-Length: 999999999999\r\n\r\n",
  };
}

struct Target {
  orvo::lua::LuaState state;
  orvo::devtools::Debugger debugger{state, {0, {"/nonexistent/Assets/Lua"}, {}}};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orvo::fuzz::WriteSeeds(argc, argv, Seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Target target;  // one listener for the whole run
  std::string pending(reinterpret_cast<const char*>(data), size);
  orvo::devtools::DapChannel::TakeFrames(pending, [](std::string message) {
    if (message.find("evaluate") != std::string::npos ||
        message.find("setVariable") != std::string::npos) {
      return;
    }
    target.debugger.HandleMessage(message);
  });
  // The next input starts from a clean state: no stepping or pause left to reach the hook.
  target.debugger.HandleMessage(R"({"seq":0,"type":"request","command":"disconnect"})");
  return 0;
}
