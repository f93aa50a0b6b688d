/*
 * Serves a debugging client for the game's Lua scripts over a DapChannel. Poll handles requests
 * while the game runs; a line hook or a script error leads to Stop, which blocks the game inside a
 * message loop until a request lets it go on. Handle parses each message, Dispatch fills in the
 * reply body, and the reply is sent before the game resumes. The line hook is set only while a
 * breakpoint, step or pause needs it. Frame ids and variable references last for one stop, and
 * evaluation results pass over the separate Lua stack work_, whose height each user restores.
 */
#include "devtools/Debugger.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <lua.hpp>

#include "engine/player/Player.h"
#include "lua/LuaState.h"

namespace orvo::devtools {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Registry key under which the Debugger's address is stored, so that the static LineHook can find
// its object.
constexpr const char* kSelfKey = "orvo.debugger";
// Registry key of the table from coroutine to thread id. The script below enters 0 for a coroutine
// that has been seen but not numbered; ThreadId replaces it with a real id.
constexpr const char* kThreadsKey = "orvo.debugger.threads";

// Coroutines are listed as threads: create and wrap note every coroutine in a weak table.
constexpr const char* kThreadScript = R"LUA(
local threads = ...
local create, resume = coroutine.create, coroutine.resume
coroutine.create = function(f)
  local co = create(f)
  threads[co] = threads[co] or 0
  return co
end
local function pass(ok, ...)
  if not ok then error((...), 0) end
  return ...
end
coroutine.wrap = function(f)
  local co = coroutine.create(f)
  return function(...) return pass(resume(co, ...)) end
end
)LUA";

}  // namespace

// One request while it is being answered. Handlers write members into body, which Handle opens and
// closes as an object and then places inside the response.
struct Debugger::Request {
  rapidjson::Document doc;
  rapidjson::StringBuffer bodyBuffer;
  Writer body{bodyBuffer};
  bool resume = false;  // the request lets a stopped game go on

  // Falls back to a shared empty object, so handlers can look up members without first testing
  // whether the request has arguments.
  const rapidjson::Value& Args() const {
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    const auto it = doc.FindMember("arguments");
    return it != doc.MemberEnd() && it->value.IsObject() ? it->value : kEmpty;
  }
  // A member of the wrong kind counts as missing: 1.5, "3" and 3000000000, which does not fit an
  // int, all give the fallback.
  int Int(const char* name, int fallback = 0) const {
    const auto& a = Args();
    const auto it = a.FindMember(name);
    return it != a.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
  }
  std::string String(const char* name) const {
    const auto& a = Args();
    const auto it = a.FindMember(name);
    return it != a.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
  }
};

Debugger::Debugger(lua::LuaState& state, Options options)
    : state_(&state),
      main_(state.L()),
      caller_(state.CallerThread()),
      channel_(options.port),
      sources_(std::move(options.luaFolders)),
      values_(main_, sources_),
      work_(values_.Work()),
      cancelled_(std::move(options.cancelled)) {
  lua_State* L = main_;
  lua_pushlightuserdata(L, this);
  lua_setfield(L, LUA_REGISTRYINDEX, kSelfKey);
  // Weak keys: a listed coroutine is still collected when the game drops it.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  // Keeps a second reference on the stack: setfield takes one for the registry, and the other
  // becomes the script's argument.
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kThreadsKey);
  if (luaL_loadstring(L, kThreadScript) == 0) {
    // lua_pcall expects the function below its argument, but the table was pushed first, so the
    // two are swapped.
    lua_insert(L, -2);
    // Only a failed call leaves something behind, its error message, so one value is popped in
    // that case to leave the stack as it was found.
    lua_pcall(L, 1, 0, 0) == 0 ? void() : lua_pop(L, 1);
  } else {
    // Removes the load error and the table that would have been the argument.
    lua_pop(L, 2);
  }
  state.SetErrorObserver(
      [this](lua_State* thread, const char* message) { OnError(thread, message); });
}

Debugger::~Debugger() {
  Detach();
}

// Can be called more than once; the second call returns at the null test. It still uses the Lua
// state, so it must run before that state is closed. Clearing state_ also ends the loops in Stop
// and WaitForConfiguration.
void Debugger::Detach() {
  if (state_ == nullptr) return;
  lua_sethook(main_, nullptr, 0, 0);
  state_->SetErrorObserver({});
  lua_pushnil(main_);
  lua_setfield(main_, LUA_REGISTRYINDEX, kSelfKey);
  state_ = nullptr;
}

// ---- running and stopping -------------------------------------------------------------------

void Debugger::UpdateHook() {
  if (state_ == nullptr) return;
  // These are the only three reasons to pay for a call on every line. Code that changes one of
  // them has to reach UpdateHook afterwards, or the hook stays in its old state.
  const bool needed = !breakpoints_.empty() || step_ != Step::None || pauseRequested_;
  if (needed == hookSet_) return;
  // Compiled traces run without calling hooks, and no new ones are compiled while a line hook
  // is set: dropping the compiled code makes every line reach the hook. Once the hook is gone,
  // hot code is compiled again.
  if (needed) luaJIT_setmode(main_, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
  lua_sethook(main_, needed ? &Debugger::LineHook : nullptr, needed ? LUA_MASKLINE : 0, 0);
  hookSet_ = needed;
}

void Debugger::LineHook(lua_State* L, lua_Debug* ar) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSelfKey);
  auto* self = static_cast<Debugger*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  // The pointer is null once Detach has put nil under the key.
  if (self != nullptr && ar->event == LUA_HOOKLINE) self->OnLine(L, ar);
}

// Counts the active calls of a thread, C functions included. Step over and step out compare this
// number with the one taken when the step began.
int Debugger::Depth(lua_State* thread) const {
  lua_Debug ar;
  int depth = 0;
  while (lua_getstack(thread, depth, &ar) != 0)
    ++depth;
  return depth;
}

// Decides at each line whether to stop. The order gives a pause precedence over a step and a step
// precedence over a breakpoint, so a line that satisfies several of them stops once, with the
// first reason.
void Debugger::OnLine(lua_State* L, lua_Debug* ar) {
  // An expression evaluated during a stop may run Lua lines of its own; stopping there would start
  // a second message loop inside the first.
  if (stopped_) return;
  if (pauseRequested_) {
    Stop(L, 0, "pause", "");
    return;
  }
  if (step_ == Step::In) {
    Stop(L, 0, "step", "");
    return;
  }
  // Over and out look only at the coroutine the step began in, since depths of different
  // coroutines cannot be compared.
  if (step_ != Step::None && L == stepThread_) {
    const int depth = Depth(L);
    // If the step began at depth 3, over stops at depth 3 or less, so it passes through calls at
    // depth 4 and also stops after a return. Out needs depth 2 or less.
    if ((step_ == Step::Over && depth <= stepDepth_) ||
        (step_ == Step::Out && depth < stepDepth_)) {
      Stop(L, 0, "step", "");
      return;
    }
  }
  // The set of line numbers is a cheap first test that ignores which chunk the line is in;
  // BreakpointHit, which has to ask Lua for the source, runs only for lines that pass.
  if (lines_.count(ar->currentline) != 0 && BreakpointHit(L, ar)) Stop(L, 0, "breakpoint", "");
}

// Applies the tests in a fixed order: chunk and line, condition, hit count, log message. A hit is
// counted only when the condition holds, and a breakpoint with a log message prints it and lets
// the game run on.
bool Debugger::BreakpointHit(lua_State* L, lua_Debug* ar) {
  if (lua_getinfo(L, "S", ar) == 0) return false;
  // The keys are the source strings Lua reports, so the names from ChunksOf must match them
  // exactly.
  const auto chunk = breakpoints_.find(ar->source);
  if (chunk == breakpoints_.end()) return false;
  const auto found = chunk->second.find(ar->currentline);
  if (found == chunk->second.end()) return false;
  Breakpoint& bp = found->second;
  const ValueInspector::Frame frame{L, 0};
  if (!bp.condition.empty()) {
    const int top = lua_gettop(work_);
    const std::string error = values_.EvaluateIn(&frame, bp.condition);
    // A condition that fails to evaluate counts as false; its error goes to the client's console
    // and the game runs on.
    const bool holds = error.empty() && lua_toboolean(work_, -1);
    lua_settop(work_, top);
    if (!error.empty()) Output("breakpoint condition '" + bp.condition + "': " + error + "\n");
    if (!holds) return false;
  }
  ++bp.hits;
  if (!bp.hitCondition.empty()) {
    std::string text = bp.hitCondition;
    // Spaces go first, so ">= 3" becomes ">=3" and splits into the operator ">=" and the number 3.
    // A bare "5" keeps the default "==" and matches only the fifth counted hit.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::string op = "==";
    // The two-character operators must be tried before ">" and "<", or ">=3" would be read as ">"
    // followed by "=3".
    for (const char* candidate : {">=", "<=", "==", ">", "<", "%"}) {
      if (text.rfind(candidate, 0) == 0) {
        op = candidate;
        text = text.substr(op.size());
        break;
      }
    }
    const int n = std::atoi(text.c_str());
    // With "%2" the breakpoint acts on hits 2, 4, 6 and so on. The n > 0 test comes before the
    // remainder to keep a zero or unreadable number from causing a division by zero.
    const bool hit = op == ">="   ? bp.hits >= n
                     : op == "<=" ? bp.hits <= n
                     : op == ">"  ? bp.hits > n
                     : op == "<"  ? bp.hits < n
                     : op == "%"  ? n > 0 && bp.hits % n == 0
                                  : bp.hits == n;
    if (!hit) return false;
  }
  if (!bp.logMessage.empty()) {
    Output(LogText(L, bp.logMessage) + "\n");
    return false;
  }
  return true;
}

// "x is {x}, next {t.n + 1}": each braced expression is evaluated in the frame.
std::string Debugger::LogText(lua_State* L, const std::string& message) {
  std::string out;
  const ValueInspector::Frame frame{L, 0};
  for (size_t i = 0; i < message.size();) {
    const size_t open = message.find('{', i);
    const size_t close = open == std::string::npos ? open : message.find('}', open);
    // Without a closing brace the rest of the message is copied as it is, the open brace included.
    if (close == std::string::npos) {
      out += message.substr(i);
      break;
    }
    out += message.substr(i, open - i);
    const int top = lua_gettop(work_);
    const std::string error =
        values_.EvaluateIn(&frame, message.substr(open + 1, close - open - 1));
    // The result is read from the top of work_, so the stack may be cut back only after this line.
    // A failing expression shows its error in angle brackets and the rest of the message is still
    // built.
    out += error.empty() ? values_.Text(-1) : "<" + error + ">";
    lua_settop(work_, top);
    i = close + 1;
  }
  return out;
}

// Called by the Lua state's error observer. It stops only for a connected client that has finished
// its configuration and wants error stops; an error raised while already stopped, for instance by
// an evaluated expression, is passed over.
void Debugger::OnError(lua_State* L, const char* message) {
  if (state_ == nullptr || stopped_ || !breakOnErrors_ || !configured_ || !channel_.Connected())
    return;
  // Start at the frame that raised: above it sit the message handler and error() itself.
  lua_Debug ar;
  int level = 0;
  // If levels 0 and 1 are C functions and level 2 is the Lua function that called error(), the
  // loop ends with level 2, which becomes the top frame the client sees.
  while (lua_getstack(L, level, &ar) != 0 && lua_getinfo(L, "S", &ar) != 0 &&
         std::string_view(ar.what) == "C") {
    ++level;
  }
  Stop(L, level, "exception", message != nullptr ? message : "error");
}

// Holds the game at the current point. This function does not return until the client resumes,
// disconnects or the run is cancelled, so the Lua frames stay intact below it while requests
// inspect them.
void Debugger::Stop(lua_State* L, int firstLevel, const std::string& reason,
                    const std::string& text) {
  stopped_ = true;
  stoppedThread_ = L;
  firstLevel_ = firstLevel;
  stopText_ = text;
  // A stop for any reason ends the step or pause under way; otherwise an unfinished step over
  // could stop the game again after the client chose to continue.
  step_ = Step::None;
  pauseRequested_ = false;
  UpdateHook();
  {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    w.Key("reason");
    w.String(reason.c_str());
    w.Key("threadId");
    w.Int(ThreadId(L));
    w.Key("allThreadsStopped");
    w.Bool(true);
    if (reason == "exception") {
      w.Key("description");
      w.String("Uncaught script error");
      w.Key("text");
      w.String(text.c_str());
    }
    w.EndObject();
    const std::string object = buffer.GetString();
    // SendEvent adds the braces of the body itself, so the outer pair is cut off here.
    SendEvent("stopped", object.substr(1, object.size() - 2));
  }
  while (stopped_ && state_ != nullptr) {
    // The timeout is there so that cancelled_ is looked at about four times a second even when the
    // client sends nothing.
    if (auto message = channel_.Wait(std::chrono::milliseconds(250))) Handle(*message);
    // Cancelling takes the same path as a client's disconnect request: breakpoints are dropped and
    // stopped_ becomes false, which ends the loop.
    if (cancelled_ && cancelled_()) Handle(R"({"seq":0,"type":"request","command":"disconnect"})");
  }
  Resume();
}

void Debugger::Resume() {
  stopped_ = false;
  stoppedThread_ = nullptr;
  // Frame ids and variable references describe stacks that are about to change, so none may
  // outlive the stop.
  if (state_ != nullptr) values_.Clear();
  // A step request only records the step; the hook it needs is installed here.
  UpdateHook();
}

// Holds the caller until the client has sent configurationDone, which gives it time to set
// breakpoints before any script code that follows. Being cancelled or detached also ends the wait.
void Debugger::WaitForConfiguration() {
  while (!configured_ && state_ != nullptr && !(cancelled_ && cancelled_())) {
    if (auto message = channel_.Wait(std::chrono::milliseconds(100))) Handle(*message);
  }
}

void Debugger::Poll() {
  while (auto message = channel_.Poll())
    Handle(*message);
}

void Debugger::Finish(int exitCode) {
  SendEvent("terminated", "");
  SendEvent("exited", "\"exitCode\":" + std::to_string(exitCode));
}

// ---- protocol -------------------------------------------------------------------------------

void Debugger::Send(const std::string& json) {
  channel_.Send(json);
}

// bodyMembers is the inside of a JSON object without its braces and must already be escaped.
// Finish(0) passes "exitCode":0, which becomes "body":{"exitCode":0}; an empty string gives an
// empty body.
void Debugger::SendEvent(const std::string& event, const std::string& bodyMembers) {
  Send("{\"seq\":" + std::to_string(seq_++) + ",\"type\":\"event\",\"event\":\"" + event +
       "\",\"body\":{" + bodyMembers + "}}");
}

void Debugger::Output(const std::string& text) {
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("category");
  w.String("console");
  w.Key("output");
  // The length is passed so that text after an embedded zero byte is kept.
  w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
  w.EndObject();
  const std::string object = buffer.GetString();
  SendEvent("output", object.substr(1, object.size() - 2));
}

// Answers one message. Apart from the disconnect notice and input that is not a request, each
// message gets exactly one response, and an exception thrown by a handler becomes a failed
// response instead of reaching the game.
void Debugger::Handle(const std::string& json) {
  if (json == DapChannel::kDisconnected) {
    // The editor went away: forget its breakpoints and let the game run.
    breakpoints_.clear();
    fileChunks_.clear();
    lines_.clear();
    step_ = Step::None;
    pauseRequested_ = false;
    // Script errors no longer stop the game until the next client has completed its own
    // configuration.
    configured_ = false;
    stopped_ = false;
    UpdateHook();
    return;
  }
  Request request;
  request.doc.Parse(json.c_str(), json.size());
  // The tests run from left to right: rapidjson's operator[] requires an object that has the
  // member, so both are checked before "command" is read.
  if (request.doc.HasParseError() || !request.doc.IsObject() || !request.doc.HasMember("command") ||
      !request.doc["command"].IsString()) {
    return;  // not a request; the protocol has nothing to answer
  }
  const std::string command = request.doc["command"].GetString();
  const int requestSeq =
      request.doc.HasMember("seq") && request.doc["seq"].IsInt() ? request.doc["seq"].GetInt() : 0;
  request.body.StartObject();
  std::string error;
  try {
    error = Dispatch(request);
  } catch (const std::exception& e) {
    error = e.what();
  }
  request.body.EndObject();
  rapidjson::StringBuffer buffer;
  Writer w(buffer);
  w.StartObject();
  w.Key("seq");
  w.Int(seq_++);
  w.Key("type");
  w.String("response");
  w.Key("request_seq");
  w.Int(requestSeq);
  w.Key("success");
  w.Bool(error.empty());
  w.Key("command");
  w.String(command.c_str());
  if (!error.empty()) {
    w.Key("message");
    w.String(error.c_str());
  }
  w.Key("body");
  // The body was already written as JSON by the handler, so it is inserted unchanged, not quoted
  // as a string.
  w.RawValue(request.bodyBuffer.GetString(), request.bodyBuffer.GetSize(), rapidjson::kObjectType);
  w.EndObject();
  Send(buffer.GetString());
  // The event must follow the response to "initialize"; it tells the client that it may now send
  // its breakpoints.
  if (command == "initialize") SendEvent("initialized", "");
  // Done last, so the client has its reply before the loop in Stop ends and the game can produce
  // new events.
  if (request.resume) stopped_ = false;
}

// Runs the handler for a command. An empty return value means success; other text becomes the
// message of a failed response.
std::string Debugger::Dispatch(Request& request) {
  const std::string command = request.doc["command"].GetString();
  Writer& b = request.body;
  if (command == "initialize") {
    for (const char* capability :
         {"supportsConfigurationDoneRequest", "supportsConditionalBreakpoints",
          "supportsHitConditionalBreakpoints", "supportsLogPoints", "supportsEvaluateForHovers",
          "supportsSetVariable", "supportsTerminateRequest", "supportsExceptionInfoRequest"}) {
      b.Key(capability);
      b.Bool(true);
    }
    b.Key("exceptionBreakpointFilters");
    b.StartArray();
    b.StartObject();
    b.Key("filter");
    b.String("uncaught");
    b.Key("label");
    b.String("Uncaught script errors");
    b.Key("default");
    b.Bool(true);
    b.EndObject();
    b.EndArray();
    return {};
  }
  if (command == "launch" || command == "attach") return {};
  if (command == "configurationDone") {
    configured_ = true;
    return {};
  }
  if (command == "setBreakpoints") return SetBreakpoints(request);
  if (command == "setExceptionBreakpoints") {
    // The request carries the full list of active filters, so error stops are switched off first,
    // and an empty list leaves them off.
    breakOnErrors_ = false;
    const auto& args = request.Args();
    if (args.HasMember("filters") && args["filters"].IsArray()) {
      for (const auto& f : args["filters"].GetArray())
        breakOnErrors_ =
            breakOnErrors_ || (f.IsString() && std::string(f.GetString()) == "uncaught");
    }
    return {};
  }
  if (command == "threads") return Threads(request);
  if (command == "stackTrace") return StackTrace(request);
  if (command == "scopes") return Scopes(request);
  if (command == "variables") return Variables(request);
  if (command == "evaluate") return Evaluate(request);
  if (command == "setVariable") return SetVariable(request);
  if (command == "continue") {
    request.resume = true;
    b.Key("allThreadsContinued");
    b.Bool(true);
    return {};
  }
  if (command == "next") return StepRequest(request, Step::Over);
  if (command == "stepIn") return StepRequest(request, Step::In);
  if (command == "stepOut") return StepRequest(request, Step::Out);
  if (command == "pause") {
    // While the game is stopped a pause is ignored; the flag would otherwise stop it again on the
    // first line after it resumes.
    if (!stopped_) {
      pauseRequested_ = true;
      UpdateHook();
    }
    return {};
  }
  if (command == "exceptionInfo") {
    b.Key("exceptionId");
    b.String("error");
    b.Key("description");
    b.String(stopText_.c_str());
    b.Key("breakMode");
    b.String("unhandled");
    return {};
  }
  if (command == "disconnect" || command == "terminate") {
    breakpoints_.clear();
    fileChunks_.clear();
    lines_.clear();
    step_ = Step::None;
    pauseRequested_ = false;
    // Lets a stopped game go on after the reply; when it is running, stopped_ is already false and
    // this changes nothing.
    request.resume = true;
    UpdateHook();
    if (command == "terminate") {
      if (engine::Player* player = engine::Player::Current()) player->Quit(0);
    }
    return {};
  }
  return "unsupported request '" + command + "'";
}

// Records where the step starts and asks for a resume. An unknown thread id falls back to the
// thread that stopped.
std::string Debugger::StepRequest(Request& request, Step step) {
  if (!stopped_) return "the game is not stopped";
  lua_State* thread = ThreadOf(request.Int("threadId", 1));
  step_ = step;
  stepThread_ = thread != nullptr ? thread : stoppedThread_;
  // After an error the frames above firstLevel_ belong to the error machinery and are not counted:
  // with 5 levels and firstLevel_ 2, the step starts from depth 3.
  stepDepth_ = Depth(stepThread_) - (stepThread_ == stoppedThread_ ? firstLevel_ : 0);
  request.resume = true;
  return {};
}

// Each request replaces the whole set of one source file, so the file's old chunks are cleared
// before the new lines are entered. A request without breakpoints therefore removes them all.
std::string Debugger::SetBreakpoints(Request& request) {
  const auto& args = request.Args();
  std::string path;
  if (args.HasMember("source") && args["source"].IsObject() && args["source"].HasMember("path") &&
      args["source"]["path"].IsString()) {
    path = args["source"]["path"].GetString();
  }
  for (const std::string& chunk : fileChunks_[path])
    breakpoints_.erase(chunk);
  const std::vector<std::string> chunks = sources_.ChunksOf(path);
  fileChunks_[path] = chunks;
  Writer& b = request.body;
  b.Key("breakpoints");
  b.StartArray();
  if (args.HasMember("breakpoints") && args["breakpoints"].IsArray()) {
    for (const auto& item : args["breakpoints"].GetArray()) {
      if (!item.IsObject() || !item.HasMember("line") || !item["line"].IsInt()) continue;
      Breakpoint bp;
      bp.id = nextBreakpointId_++;
      bp.line = item["line"].GetInt();
      auto text = [&item](const char* name) {
        return item.HasMember(name) && item[name].IsString() ? std::string(item[name].GetString())
                                                             : std::string();
      };
      bp.condition = text("condition");
      bp.hitCondition = text("hitCondition");
      bp.logMessage = text("logMessage");
      for (const std::string& chunk : chunks)
        breakpoints_[chunk][bp.line] = bp;
      b.StartObject();
      b.Key("id");
      b.Int(bp.id);
      b.Key("verified");
      // A file that maps to no chunk can never be hit; the client still gets an entry for it,
      // unverified and with the reason.
      b.Bool(!chunks.empty());
      b.Key("line");
      b.Int(bp.line);
      if (chunks.empty()) {
        b.Key("message");
        b.String("not a script of this game (outside its Lua folders)");
      }
      b.EndObject();
    }
  }
  b.EndArray();
  for (auto it = breakpoints_.begin(); it != breakpoints_.end();)
    it = it->second.empty() ? breakpoints_.erase(it) : std::next(it);
  // Rebuilt from all files, because the same line number may still be in use by a breakpoint in
  // another one.
  lines_.clear();
  for (const auto& [chunk, lines] : breakpoints_) {
    for (const auto& [line, bp] : lines)
      lines_.insert(line);
  }
  UpdateHook();
  return {};
}

// ---- threads and frames ---------------------------------------------------------------------

int Debugger::ThreadId(lua_State* thread) {
  if (thread == main_ || thread == caller_ || thread == nullptr) return 1;
  lua_getfield(work_, LUA_REGISTRYINDEX, kThreadsKey);
  lua_pushthread(thread);
  lua_xmove(thread, work_, 1);
  lua_pushvalue(work_, -1);
  lua_rawget(work_, -3);
  int id = static_cast<int>(lua_tointeger(work_, -1));
  lua_pop(work_, 1);
  // Both a 0 in the table and a missing entry read as 0 here. rawset then takes the coroutine and
  // the id off the stack, while the other branch has only the coroutine to remove.
  if (id == 0) {
    id = nextThreadId_++;
    lua_pushinteger(work_, id);
    lua_rawset(work_, -3);
  } else {
    lua_pop(work_, 1);
  }
  lua_pop(work_, 1);
  return id;
}

// Finds the thread for an id, or null when no listed coroutine has it. Id 1 gives the stopped
// thread if that is the main or caller thread, and otherwise the caller thread.
lua_State* Debugger::ThreadOf(int id) {
  if (id == 1) {
    const bool inMain = stoppedThread_ == main_ || stoppedThread_ == caller_;
    return inMain && stoppedThread_ != nullptr ? stoppedThread_ : caller_;
  }
  lua_State* found = nullptr;
  lua_getfield(work_, LUA_REGISTRYINDEX, kThreadsKey);
  lua_pushnil(work_);
  while (lua_next(work_, -2) != 0) {
    if (lua_tointeger(work_, -1) == id && lua_isthread(work_, -2)) {
      found = lua_tothread(work_, -2);
      lua_pushvalue(work_, -2);
      values_.Pin(-1);  // kept alive while it is being looked at
      lua_pop(work_, 1);
    }
    lua_pop(work_, 1);
  }
  lua_pop(work_, 1);
  return found;
}

std::string Debugger::Threads(Request& request) {
  Writer& b = request.body;
  b.Key("threads");
  b.StartArray();
  b.StartObject();
  b.Key("id");
  b.Int(1);
  b.Key("name");
  b.String("main");
  b.EndObject();
  // Every coroutine seen so far gets an id; dead ones are not listed.
  std::vector<std::pair<int, std::string>> listed;
  lua_getfield(work_, LUA_REGISTRYINDEX, kThreadsKey);
  std::vector<lua_State*> threads;
  lua_pushnil(work_);
  while (lua_next(work_, -2) != 0) {
    if (lua_isthread(work_, -2)) threads.push_back(lua_tothread(work_, -2));
    lua_pop(work_, 1);
  }
  lua_pop(work_, 1);
  // Ids are given only after the walk above has ended, so ThreadId does not write to the table
  // while lua_next is going through it.
  for (lua_State* co : threads) {
    lua_Debug ar;
    const int status = lua_status(co);
    const bool hasFrames = lua_getstack(co, 0, &ar) != 0;
    std::string state;
    if (co == stoppedThread_) {
      state = "running";
    } else if (status == LUA_YIELD) {
      state = "suspended";
    } else if (status == 0 && hasFrames) {
      state = "normal";
    } else if (status == 0 && lua_gettop(co) > 0) {
      state = "not started";
    } else {
      continue;  // finished or failed
    }
    const int id = ThreadId(co);
    listed.emplace_back(id, "coroutine " + std::to_string(id) + " (" + state + ")");
  }
  std::sort(listed.begin(), listed.end());
  for (const auto& [id, name] : listed) {
    b.StartObject();
    b.Key("id");
    b.Int(id);
    b.Key("name");
    b.String(name.c_str());
    b.EndObject();
  }
  b.EndArray();
  return {};
}

std::string Debugger::StackTrace(Request& request) {
  if (!stopped_) return "the game is not stopped";
  lua_State* thread = ThreadOf(request.Int("threadId", 1));
  if (thread == nullptr) return "no such thread";
  // Hides the message handler and error() itself, which lie above the raising frame, but only on
  // the thread that stopped.
  const int first = thread == stoppedThread_ ? firstLevel_ : 0;
  const int start = std::max(0, request.Int("startFrame", 0));
  const int levels = request.Int("levels", 0);
  Writer& b = request.body;
  b.Key("stackFrames");
  b.StartArray();
  int total = 0;
  lua_Debug ar;
  for (int level = first; lua_getstack(thread, level, &ar) != 0; ++level, ++total) {
    // Frames outside the window are still counted, because totalFrames must cover the whole stack.
    // With startFrame 20 and levels 10, frames 20 to 29 are written; levels 0 means no upper
    // limit.
    if (total < start || (levels > 0 && total >= start + levels)) continue;
    lua_getinfo(thread, "Snl", &ar);
    const int frameId = values_.AddFrame({thread, level});
    std::string name = ar.name != nullptr                    ? ar.name
                       : std::string_view(ar.what) == "main" ? "main chunk"
                                                             : "?";
    const bool isC = std::string_view(ar.what) == "C";
    if (isC) name = "[C] " + name;
    b.StartObject();
    b.Key("id");
    b.Int(frameId);
    b.Key("name");
    b.String(name.c_str());
    b.Key("line");
    // Lua reports -1 where no line is known, as in C functions; the client gets 0 instead.
    b.Int(std::max(0, ar.currentline));
    b.Key("column");
    b.Int(isC ? 0 : 1);
    // Lua marks a chunk loaded from a file with a leading "@"; other sources hold the code text or
    // a free name and have no file to open.
    if (!isC && ar.source != nullptr && ar.source[0] == '@') {
      const std::string chunk = ar.source;
      const std::optional<std::string> file = sources_.FileOf(chunk);
      b.Key("source");
      b.StartObject();
      b.Key("name");
      // For a path without "/", rfind gives npos, and adding 1 wraps to 0, so the whole text is
      // used.
      b.String(file ? file->substr(file->rfind('/') + 1).c_str() : chunk.substr(1).c_str());
      if (file) {
        b.Key("path");
        b.String(file->c_str());
      }
      b.EndObject();
    } else if (isC) {
      b.Key("presentationHint");
      b.String("subtle");
    }
    b.EndObject();
  }
  b.EndArray();
  b.Key("totalFrames");
  b.Int(total);
  return {};
}

std::string Debugger::Scopes(Request& request) {
  if (!stopped_) return "the game is not stopped";
  const auto scopes = values_.Scopes(request.Int("frameId"));
  if (scopes.empty()) return "no such frame";
  Writer& b = request.body;
  b.Key("scopes");
  b.StartArray();
  for (const auto& [name, reference] : scopes) {
    b.StartObject();
    b.Key("name");
    b.String(name.c_str());
    b.Key("variablesReference");
    b.Int(reference);
    b.Key("expensive");
    // Marks the large scope so that a client need not fetch it unasked at each stop.
    b.Bool(name == "Globals");
    b.EndObject();
  }
  b.EndArray();
  return {};
}

// ---- values ---------------------------------------------------------------------------------

namespace {

void WriteVariable(Writer& b, const ValueInspector::Variable& v, const char* valueKey) {
  b.StartObject();
  if (!v.name.empty()) {
    b.Key("name");
    b.String(v.name.c_str(), static_cast<rapidjson::SizeType>(v.name.size()));
  }
  b.Key(valueKey);
  b.String(v.value.c_str(), static_cast<rapidjson::SizeType>(v.value.size()));
  b.Key("type");
  b.String(v.type.c_str());
  b.Key("variablesReference");
  b.Int(v.reference);
  b.EndObject();
}

// The members of a variable as a response body's members ({"result": ..., "type": ...}).
void WriteValueMembers(Writer& b, const ValueInspector::Variable& v, const char* valueKey) {
  b.Key(valueKey);
  b.String(v.value.c_str(), static_cast<rapidjson::SizeType>(v.value.size()));
  b.Key("type");
  b.String(v.type.c_str());
  b.Key("variablesReference");
  b.Int(v.reference);
}

}  // namespace

std::string Debugger::Variables(Request& request) {
  const auto children = values_.Children(request.Int("variablesReference"));
  // References are dropped when the game resumes, so a late request for an old one ends here.
  if (!children) return "no such variables reference (the game has run on since)";
  Writer& b = request.body;
  b.Key("variables");
  b.StartArray();
  for (const ValueInspector::Variable& v : *children)
    WriteVariable(b, v, "value");
  b.EndArray();
  return {};
}

std::string Debugger::Evaluate(Request& request) {
  const ValueInspector::Frame* frame =
      stopped_ ? values_.FindFrame(request.Int("frameId")) : nullptr;
  const ValueInspector::Result r = values_.Evaluate(frame, request.String("expression"));
  if (!r.error.empty()) return r.error;
  WriteValueMembers(request.body, r.value, "result");
  return {};
}

std::string Debugger::SetVariable(Request& request) {
  // Assigning needs a reference handed out during the current stop, so it is refused while the
  // game runs.
  if (!stopped_) return "the game is not stopped";
  const ValueInspector::Result r = values_.Assign(request.Int("variablesReference"),
                                                  request.String("name"), request.String("value"));
  if (!r.error.empty()) return r.error;
  WriteValueMembers(request.body, r.value, "value");
  return {};
}

}  // namespace orvo::devtools
