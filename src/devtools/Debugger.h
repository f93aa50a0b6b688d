#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "devtools/DapChannel.h"
#include "devtools/SourceMap.h"
#include "devtools/ValueInspector.h"

struct lua_State;
struct lua_Debug;

namespace orvo::lua {
class LuaState;
}

namespace orvo::devtools {

// A Debug Adapter Protocol server inside the game (`orvo run --debug`): breakpoints by file and
// line (with conditions, hit counts and log messages), breaking on errors no script caught,
// pause, continue and stepping, threads (the main flow and every coroutine), stack traces whose
// sources are the game's files, scopes and variables (engine objects by type and name),
// evaluate and set variable. While the game is stopped the main thread waits inside the script
// for the editor's requests; otherwise requests are handled by Poll at the frame boundary. The
// line hook is set only while a breakpoint, a step or a pause needs it, so a debugger without
// breakpoints costs the running scripts nothing. Main thread (the connection has its own reader
// thread).
class Debugger {
 public:
  struct Options {
    int port = 0;                         // 0: any free port
    std::vector<std::string> luaFolders;  // where the game's script files are (SourceMap)
    // Asked while the game waits for the editor (stopped, or --debug-wait): true ends the wait
    // and lets the game run without breakpoints (the run was interrupted).
    std::function<bool()> cancelled;
  };
  // Listens at once. Throws std::system_error when the port cannot be had.
  Debugger(lua::LuaState& state, Options options);
  ~Debugger();
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  int Port() const { return channel_.Port(); }

  // Handles one message as if the client had sent it (the reader thread's messages go the same
  // way). Anything that is not a request is ignored.
  void HandleMessage(const std::string& json) { Handle(json); }

  // Handles the editor's requests until it has sent configurationDone (breakpoints are set
  // then), or the run is cancelled.
  void WaitForConfiguration();
  // Handles the requests that arrived since the last call.
  void Poll();
  // The game has ended with `exitCode`: tells the editor.
  void Finish(int exitCode);
  // The environment is going: hooks off, nothing touches it any more.
  void Detach();

 private:
  struct Breakpoint {
    int id = 0;
    int line = 0;
    std::string condition;
    std::string hitCondition;
    std::string logMessage;
    int hits = 0;
  };
  enum class Step { None, In, Over, Out };

  static void LineHook(lua_State* L, lua_Debug* ar);
  void OnLine(lua_State* L, lua_Debug* ar);
  void OnError(lua_State* L, const char* message);
  bool BreakpointHit(lua_State* L, lua_Debug* ar);
  void Stop(lua_State* L, int firstLevel, const std::string& reason, const std::string& text);
  void Resume();
  void UpdateHook();

  void Handle(const std::string& json);
  // Request handlers write the response body into `body` (a JSON object's members) and return
  // an error message, or empty on success.
  struct Request;
  std::string Dispatch(Request& request);
  std::string SetBreakpoints(Request& request);
  std::string Threads(Request& request);
  std::string StackTrace(Request& request);
  std::string Scopes(Request& request);
  std::string Variables(Request& request);
  std::string Evaluate(Request& request);
  std::string SetVariable(Request& request);
  std::string StepRequest(Request& request, Step step);

  void Send(const std::string& json);
  void SendEvent(const std::string& event, const std::string& bodyMembers);
  void Output(const std::string& text);

  int ThreadId(lua_State* thread);
  lua_State* ThreadOf(int id);
  int Depth(lua_State* thread) const;
  std::string LogText(lua_State* L, const std::string& message);

  lua::LuaState* state_;
  lua_State* main_;
  lua_State* caller_;
  DapChannel channel_;
  SourceMap sources_;
  ValueInspector values_;
  lua_State* work_;  // the inspector's thread, which the debugger pushes on too
  int seq_ = 1;
  bool configured_ = false;
  bool breakOnErrors_ = true;
  bool hookSet_ = false;

  std::map<std::string, std::vector<std::string>> fileChunks_;    // file -> chunk names
  std::map<std::string, std::map<int, Breakpoint>> breakpoints_;  // chunk -> line -> breakpoint
  std::unordered_set<int> lines_;                                 // every breakpoint's line
  int nextBreakpointId_ = 1;

  Step step_ = Step::None;
  lua_State* stepThread_ = nullptr;
  int stepDepth_ = 0;
  bool pauseRequested_ = false;

  bool stopped_ = false;
  lua_State* stoppedThread_ = nullptr;
  int firstLevel_ = 0;
  std::string stopText_;
  int nextThreadId_ = 2;
  std::function<bool()> cancelled_;
};

}  // namespace orvo::devtools
