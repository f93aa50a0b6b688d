#include "devtools/Debugger.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <lua.hpp>

#include "engine/object/Object.h"
#include "engine/player/Player.h"
#include "lua/ClassInfo.h"
#include "lua/LuaState.h"
#include "lua/Stack.h"

namespace orvo::devtools {
namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr const char* kSelfKey = "orvo.debugger";
constexpr const char* kValuesKey = "orvo.debugger.values";
constexpr const char* kThreadsKey = "orvo.debugger.threads";
constexpr const char* kEnvKey = "orvo.debugger.env";
constexpr int kMaxChildren = 2000;
constexpr size_t kMaxString = 400;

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

// An evaluation's environment: the frame's variables first, then the globals. Assignments to a
// frame variable land in `vals` and are written back to the frame afterwards.
constexpr const char* kEnvScript = R"LUA(
return function(vals, has, G)
  return setmetatable({}, {
    __index = function(_, k) if has[k] then return vals[k] end return G[k] end,
    __newindex = function(_, k, v) if has[k] then vals[k] = v else G[k] = v end end})
end
)LUA";

}  // namespace

struct Debugger::Request {
  rapidjson::Document doc;
  rapidjson::StringBuffer bodyBuffer;
  Writer body{bodyBuffer};
  bool resume = false;  // the request lets a stopped game go on

  const rapidjson::Value& Args() const {
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    const auto it = doc.FindMember("arguments");
    return it != doc.MemberEnd() && it->value.IsObject() ? it->value : kEmpty;
  }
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
  bool Has(const char* name) const { return Args().HasMember(name); }
};

Debugger::Debugger(lua::LuaState& state, Options options)
    : state_(&state),
      main_(state.L()),
      caller_(state.CallerThread()),
      channel_(options.port),
      sources_(std::move(options.luaFolders)) {
  lua_State* L = main_;
  work_ = lua_newthread(L);
  lua_setfield(L, LUA_REGISTRYINDEX, "orvo.debugger.work");
  lua_pushlightuserdata(L, this);
  lua_setfield(L, LUA_REGISTRYINDEX, kSelfKey);
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kValuesKey);
  // Weak keys: a listed coroutine is still collected when the game drops it.
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kThreadsKey);
  if (luaL_loadstring(L, kThreadScript) == 0) {
    lua_insert(L, -2);
    lua_pcall(L, 1, 0, 0) == 0 ? void() : lua_pop(L, 1);
  } else {
    lua_pop(L, 2);
  }
  if (luaL_loadstring(L, kEnvScript) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
    lua_setfield(L, LUA_REGISTRYINDEX, kEnvKey);
  } else {
    lua_pop(L, 1);
  }
  state.SetErrorObserver(
      [this](lua_State* thread, const char* message) { OnError(thread, message); });
}

Debugger::~Debugger() {
  Detach();
}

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
  const bool needed = !breakpoints_.empty() || step_ != Step::None || pauseRequested_;
  if (needed == hookSet_) return;
  lua_sethook(main_, needed ? &Debugger::LineHook : nullptr, needed ? LUA_MASKLINE : 0, 0);
  hookSet_ = needed;
}

void Debugger::LineHook(lua_State* L, lua_Debug* ar) {
  lua_getfield(L, LUA_REGISTRYINDEX, kSelfKey);
  auto* self = static_cast<Debugger*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (self != nullptr && ar->event == LUA_HOOKLINE) self->OnLine(L, ar);
}

int Debugger::Depth(lua_State* thread) const {
  lua_Debug ar;
  int depth = 0;
  while (lua_getstack(thread, depth, &ar) != 0)
    ++depth;
  return depth;
}

void Debugger::OnLine(lua_State* L, lua_Debug* ar) {
  if (stopped_) return;
  if (pauseRequested_) {
    Stop(L, 0, "pause", "");
    return;
  }
  if (step_ == Step::In) {
    Stop(L, 0, "step", "");
    return;
  }
  if (step_ != Step::None && L == stepThread_) {
    const int depth = Depth(L);
    if ((step_ == Step::Over && depth <= stepDepth_) ||
        (step_ == Step::Out && depth < stepDepth_)) {
      Stop(L, 0, "step", "");
      return;
    }
  }
  if (lines_.count(ar->currentline) != 0 && BreakpointHit(L, ar)) Stop(L, 0, "breakpoint", "");
}

bool Debugger::BreakpointHit(lua_State* L, lua_Debug* ar) {
  if (lua_getinfo(L, "S", ar) == 0) return false;
  const auto chunk = breakpoints_.find(ar->source);
  if (chunk == breakpoints_.end()) return false;
  const auto found = chunk->second.find(ar->currentline);
  if (found == chunk->second.end()) return false;
  Breakpoint& bp = found->second;
  const Frame frame{L, 0};
  if (!bp.condition.empty()) {
    const int top = lua_gettop(work_);
    const std::string error = EvaluateIn(&frame, bp.condition);
    const bool holds = error.empty() && lua_toboolean(work_, -1);
    lua_settop(work_, top);
    if (!error.empty()) Output("breakpoint condition '" + bp.condition + "': " + error + "\n");
    if (!holds) return false;
  }
  ++bp.hits;
  if (!bp.hitCondition.empty()) {
    std::string text = bp.hitCondition;
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    std::string op = "==";
    for (const char* candidate : {">=", "<=", "==", ">", "<", "%"}) {
      if (text.rfind(candidate, 0) == 0) {
        op = candidate;
        text = text.substr(op.size());
        break;
      }
    }
    const int n = std::atoi(text.c_str());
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
  const Frame frame{L, 0};
  for (size_t i = 0; i < message.size();) {
    const size_t open = message.find('{', i);
    const size_t close = open == std::string::npos ? open : message.find('}', open);
    if (close == std::string::npos) {
      out += message.substr(i);
      break;
    }
    out += message.substr(i, open - i);
    const int top = lua_gettop(work_);
    const std::string error = EvaluateIn(&frame, message.substr(open + 1, close - open - 1));
    out += error.empty() ? Text(-1) : "<" + error + ">";
    lua_settop(work_, top);
    i = close + 1;
  }
  return out;
}

void Debugger::OnError(lua_State* L, const char* message) {
  if (state_ == nullptr || stopped_ || !breakOnErrors_ || !configured_ || !channel_.Connected())
    return;
  // Start at the frame that raised: above it sit the message handler and error() itself.
  lua_Debug ar;
  int level = 0;
  while (lua_getstack(L, level, &ar) != 0 && lua_getinfo(L, "S", &ar) != 0 &&
         std::string_view(ar.what) == "C") {
    ++level;
  }
  Stop(L, level, "exception", message != nullptr ? message : "error");
}

void Debugger::Stop(lua_State* L, int firstLevel, const std::string& reason,
                    const std::string& text) {
  stopped_ = true;
  stoppedThread_ = L;
  firstLevel_ = firstLevel;
  stopText_ = text;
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
    SendEvent("stopped", object.substr(1, object.size() - 2));
  }
  while (stopped_ && state_ != nullptr) {
    if (auto message = channel_.Wait(std::chrono::milliseconds(250))) Handle(*message);
  }
  Resume();
}

void Debugger::Resume() {
  stopped_ = false;
  stoppedThread_ = nullptr;
  frames_.clear();
  containers_.clear();
  pinned_ = 0;
  if (state_ != nullptr) {
    lua_newtable(main_);
    lua_setfield(main_, LUA_REGISTRYINDEX, kValuesKey);
  }
  UpdateHook();
}

void Debugger::WaitForConfiguration(const std::function<bool()>& cancelled) {
  while (!configured_ && state_ != nullptr && !(cancelled && cancelled())) {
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
  w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
  w.EndObject();
  const std::string object = buffer.GetString();
  SendEvent("output", object.substr(1, object.size() - 2));
}

void Debugger::Handle(const std::string& json) {
  if (json == DapChannel::kDisconnected) {
    // The editor went away: forget its breakpoints and let the game run.
    breakpoints_.clear();
    fileChunks_.clear();
    lines_.clear();
    step_ = Step::None;
    pauseRequested_ = false;
    configured_ = false;
    stopped_ = false;
    UpdateHook();
    return;
  }
  Request request;
  request.doc.Parse(json.c_str(), json.size());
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
  w.RawValue(request.bodyBuffer.GetString(), request.bodyBuffer.GetSize(), rapidjson::kObjectType);
  w.EndObject();
  Send(buffer.GetString());
  if (command == "initialize") SendEvent("initialized", "");
  if (request.resume) stopped_ = false;
}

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
    request.resume = true;
    UpdateHook();
    if (command == "terminate") {
      if (engine::Player* player = engine::Player::Current()) player->Quit(0);
    }
    return {};
  }
  return "unsupported request '" + command + "'";
}

std::string Debugger::StepRequest(Request& request, Step step) {
  if (!stopped_) return "the game is not stopped";
  lua_State* thread = ThreadOf(request.Int("threadId", 1));
  step_ = step;
  stepThread_ = thread != nullptr ? thread : stoppedThread_;
  stepDepth_ = Depth(stepThread_) - (stepThread_ == stoppedThread_ ? firstLevel_ : 0);
  request.resume = true;
  return {};
}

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
      Pin(-1);  // kept alive while it is being looked at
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
  const int first = thread == stoppedThread_ ? firstLevel_ : 0;
  const int start = std::max(0, request.Int("startFrame", 0));
  const int levels = request.Int("levels", 0);
  Writer& b = request.body;
  b.Key("stackFrames");
  b.StartArray();
  int total = 0;
  lua_Debug ar;
  for (int level = first; lua_getstack(thread, level, &ar) != 0; ++level, ++total) {
    if (total < start || (levels > 0 && total >= start + levels)) continue;
    lua_getinfo(thread, "Snl", &ar);
    frames_.push_back({thread, level});
    std::string name = ar.name != nullptr                    ? ar.name
                       : std::string_view(ar.what) == "main" ? "main chunk"
                                                             : "?";
    const bool isC = std::string_view(ar.what) == "C";
    if (isC) name = "[C] " + name;
    b.StartObject();
    b.Key("id");
    b.Int(static_cast<int>(frames_.size()));
    b.Key("name");
    b.String(name.c_str());
    b.Key("line");
    b.Int(std::max(0, ar.currentline));
    b.Key("column");
    b.Int(isC ? 0 : 1);
    if (!isC && ar.source != nullptr && ar.source[0] == '@') {
      const std::string chunk = ar.source;
      const std::optional<std::string> file = sources_.FileOf(chunk);
      b.Key("source");
      b.StartObject();
      b.Key("name");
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
  const int frame = request.Int("frameId") - 1;
  if (frame < 0 || frame >= static_cast<int>(frames_.size())) return "no such frame";
  Writer& b = request.body;
  b.Key("scopes");
  b.StartArray();
  auto scope = [&](const char* name, Container container, bool expensive) {
    containers_.push_back(container);
    b.StartObject();
    b.Key("name");
    b.String(name);
    b.Key("variablesReference");
    b.Int(static_cast<int>(containers_.size()));
    b.Key("expensive");
    b.Bool(expensive);
    b.EndObject();
  };
  scope("Locals", {Container::Kind::Locals, frame, 0}, false);
  scope("Upvalues", {Container::Kind::Upvalues, frame, 0}, false);
  lua_pushvalue(work_, LUA_GLOBALSINDEX);
  const int globals = Pin(-1);
  lua_pop(work_, 1);
  scope("Globals", {Container::Kind::Value, 0, globals}, true);
  b.EndArray();
  return {};
}

// ---- values ---------------------------------------------------------------------------------

int Debugger::Pin(int index) {
  const int absolute = index < 0 ? lua_gettop(work_) + index + 1 : index;
  lua_getfield(work_, LUA_REGISTRYINDEX, kValuesKey);
  lua_pushvalue(work_, absolute);
  lua_rawseti(work_, -2, ++pinned_);
  lua_pop(work_, 1);
  return pinned_;
}

// The text a log message shows: strings as they are, everything else as Render shows it.
std::string Debugger::Text(int index) {
  if (lua_type(work_, index) == LUA_TSTRING) return lua_tostring(work_, index);
  return Render(index).value;
}

Debugger::Rendered Debugger::Render(int index) {
  const int at = index < 0 ? lua_gettop(work_) + index + 1 : index;
  Rendered r;
  const int type = lua_type(work_, at);
  r.type = lua_typename(work_, type);
  char address[32];
  std::snprintf(address, sizeof address, "%p", lua_topointer(work_, at));
  switch (type) {
    case LUA_TNIL:
      r.value = "nil";
      break;
    case LUA_TBOOLEAN:
      r.value = lua_toboolean(work_, at) ? "true" : "false";
      break;
    case LUA_TNUMBER: {
      lua_pushvalue(work_, at);
      r.value = lua_tostring(work_, -1);
      lua_pop(work_, 1);
      break;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(work_, at, &n);
      std::string text(s, std::min(n, kMaxString));
      r.value = "\"";
      for (const char c : text) {
        if (c == '"' || c == '\\') r.value += '\\';
        if (c == '\n') {
          r.value += "\\n";
          continue;
        }
        r.value += c;
      }
      r.value += n > kMaxString ? "\"..." : "\"";
      break;
    }
    case LUA_TTABLE: {
      const size_t length = lua_objlen(work_, at);
      r.value = length > 0 ? "table (#" + std::to_string(length) + ")" : "table";
      r.value += std::string(" ") + address;
      lua_pushnil(work_);
      const bool empty = lua_next(work_, at) == 0;
      if (!empty) lua_pop(work_, 2);
      const bool meta = lua_getmetatable(work_, at) != 0;
      if (meta) lua_pop(work_, 1);
      if (!empty || meta) {
        containers_.push_back({Container::Kind::Value, 0, Pin(at)});
        r.reference = static_cast<int>(containers_.size());
      }
      break;
    }
    case LUA_TFUNCTION: {
      lua_Debug ar;
      lua_pushvalue(work_, at);
      lua_getinfo(work_, ">S", &ar);
      if (std::string_view(ar.what) == "C") {
        r.value = std::string("C function ") + address;
      } else {
        const std::optional<std::string> file =
            ar.source[0] == '@' ? sources_.FileOf(ar.source) : std::nullopt;
        r.value = "function " + (file ? *file : std::string(ar.short_src)) + ":" +
                  std::to_string(ar.linedefined);
      }
      break;
    }
    case LUA_TUSERDATA: {
      const lua::BoxHeader* box = lua::ToBox(work_, at);
      if (box == nullptr) {
        r.value = std::string("userdata ") + address;
        break;
      }
      r.type = box->cls->path;
      if (box->kind == lua::BoxHeader::Kind::Object) {
        const engine::Object* object = lua::Resolve(static_cast<const lua::ObjectBox*>(box));
        r.value = object == nullptr ? box->cls->path + " (destroyed)"
                                    : box->cls->path + " \"" + object->Name() + "\"";
        if (object != nullptr) {
          containers_.push_back({Container::Kind::Value, 0, Pin(at)});
          r.reference = static_cast<int>(containers_.size());
        }
      } else {
        r.value = box->cls->path;
      }
      break;
    }
    case LUA_TTHREAD:
      r.value = std::string("coroutine ") + address;
      break;
    default:
      r.value = r.type;
  }
  return r;
}

std::string Debugger::Variables(Request& request) {
  const int reference = request.Int("variablesReference") - 1;
  if (reference < 0 || reference >= static_cast<int>(containers_.size()))
    return "no such variables reference (the game has run on since)";
  const Container container = containers_[static_cast<size_t>(reference)];
  Writer& b = request.body;
  b.Key("variables");
  b.StartArray();
  auto variable = [&](const std::string& name, int valueIndex) {
    const Rendered r = Render(valueIndex);
    b.StartObject();
    b.Key("name");
    b.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    b.Key("value");
    b.String(r.value.c_str(), static_cast<rapidjson::SizeType>(r.value.size()));
    b.Key("type");
    b.String(r.type.c_str());
    b.Key("variablesReference");
    b.Int(r.reference);
    b.EndObject();
  };
  const int top = lua_gettop(work_);
  if (container.kind != Container::Kind::Value) {
    const Frame frame = frames_[static_cast<size_t>(container.frame)];
    lua_Debug ar;
    if (lua_getstack(frame.thread, frame.level, &ar) == 0) return "the frame is gone";
    if (container.kind == Container::Kind::Locals) {
      for (int n = 1;; ++n) {
        const char* name = lua_getlocal(frame.thread, &ar, n);
        if (name == nullptr) break;
        lua_xmove(frame.thread, work_, 1);
        if (name[0] != '(') variable(name, -1);
        lua_settop(work_, top);
      }
    } else {
      lua_getinfo(frame.thread, "f", &ar);
      lua_xmove(frame.thread, work_, 1);
      const int function = lua_gettop(work_);
      for (int n = 1;; ++n) {
        const char* name = lua_getupvalue(work_, function, n);
        if (name == nullptr) break;
        variable(*name ? name : "?", -1);
        lua_pop(work_, 1);
      }
    }
  } else {
    lua_getfield(work_, LUA_REGISTRYINDEX, kValuesKey);
    lua_rawgeti(work_, -1, container.slot);
    const int value = lua_gettop(work_);
    if (lua_type(work_, value) == LUA_TTABLE) {
      // Array entries first in order, then the other keys sorted by name.
      struct Entry {
        bool array;
        double number;
        std::string name;
        int key;
      };
      std::vector<Entry> entries;
      lua_newtable(work_);
      const int keys = lua_gettop(work_);
      lua_pushnil(work_);
      int count = 0;
      while (lua_next(work_, value) != 0 && count < kMaxChildren) {
        lua_pop(work_, 1);
        lua_pushvalue(work_, -1);
        lua_rawseti(work_, keys, ++count);
        Entry e{lua_type(work_, -1) == LUA_TNUMBER, lua_tonumber(work_, -1), {}, count};
        if (lua_type(work_, -1) == LUA_TSTRING) {
          e.name = lua_tostring(work_, -1);
        } else if (e.array) {
          lua_pushvalue(work_, -1);
          e.name = "[" + std::string(lua_tostring(work_, -1)) + "]";
          lua_pop(work_, 1);
        } else {
          e.name = "[" + Render(-1).value + "]";
        }
        entries.push_back(std::move(e));
      }
      if (count >= kMaxChildren) lua_pop(work_, 1);  // the key lua_next left
      std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        if (x.array != y.array) return x.array;
        return x.array ? x.number < y.number : x.name < y.name;
      });
      for (const Entry& e : entries) {
        lua_rawgeti(work_, keys, e.key);
        lua_rawget(work_, value);
        variable(e.name, -1);
        lua_pop(work_, 1);
      }
      if (lua_getmetatable(work_, value)) {
        variable("(metatable)", -1);
        lua_pop(work_, 1);
      }
    } else if (const lua::BoxHeader* box = lua::ToBox(work_, value);
               box != nullptr && box->kind == lua::BoxHeader::Kind::Object) {
      if (const engine::Object* object = lua::Resolve(static_cast<const lua::ObjectBox*>(box))) {
        lua_pushstring(work_, object->Name().c_str());
        variable("name", -1);
        lua_pushstring(work_, box->cls->path.c_str());
        variable("type", -1);
        lua_pushnumber(work_, static_cast<double>(object->InstanceId()));
        variable("instanceId", -1);
        lua_settop(work_, value);
      }
    }
  }
  lua_settop(work_, top);
  b.EndArray();
  return {};
}

// ---- evaluate and set -----------------------------------------------------------------------

std::string Debugger::EvaluateIn(const Frame* frame, const std::string& expression) {
  const int base = lua_gettop(work_);
  if (luaL_loadbuffer(work_, ("return " + expression).c_str(), expression.size() + 7, "=eval") !=
      0) {
    lua_pop(work_, 1);
    if (luaL_loadbuffer(work_, expression.c_str(), expression.size(), "=eval") != 0) {
      std::string error = lua_tostring(work_, -1);
      lua_settop(work_, base);
      return error;
    }
  }
  const int chunk = lua_gettop(work_);
  lua_Debug ar;
  const bool inFrame = frame != nullptr && lua_getstack(frame->thread, frame->level, &ar) != 0;
  lua_newtable(work_);  // vals
  const int vals = lua_gettop(work_);
  lua_newtable(work_);  // has
  const int has = lua_gettop(work_);
  std::vector<std::pair<std::string, int>> locals;  // name -> last local index of that name
  if (inFrame) {
    for (int n = 1;; ++n) {
      const char* name = lua_getlocal(frame->thread, &ar, n);
      if (name == nullptr) break;
      lua_xmove(frame->thread, work_, 1);
      if (name[0] == '(') {
        lua_pop(work_, 1);
        continue;
      }
      lua_setfield(work_, vals, name);
      lua_pushboolean(work_, 1);
      lua_setfield(work_, has, name);
      auto it = std::find_if(locals.begin(), locals.end(),
                             [name](const auto& l) { return l.first == name; });
      if (it == locals.end()) {
        locals.emplace_back(name, n);
      } else {
        it->second = n;
      }
    }
    lua_getinfo(frame->thread, "f", &ar);
    lua_xmove(frame->thread, work_, 1);
    const int function = lua_gettop(work_);
    for (int n = 1;; ++n) {
      const char* name = lua_getupvalue(work_, function, n);
      if (name == nullptr) break;
      lua_getfield(work_, has, name);
      const bool shadowed = lua_toboolean(work_, -1);
      lua_pop(work_, 1);
      if (shadowed || *name == '\0') {
        lua_pop(work_, 1);
        continue;
      }
      lua_setfield(work_, vals, name);
      lua_pushboolean(work_, 1);
      lua_setfield(work_, has, name);
    }
    lua_pop(work_, 1);
  }
  lua_getfield(work_, LUA_REGISTRYINDEX, kEnvKey);
  lua_pushvalue(work_, vals);
  lua_pushvalue(work_, has);
  lua_pushvalue(work_, LUA_GLOBALSINDEX);
  if (lua_pcall(work_, 3, 1, 0) != 0) {
    std::string error = lua_tostring(work_, -1);
    lua_settop(work_, base);
    return error;
  }
  lua_setfenv(work_, chunk);
  lua_pushvalue(work_, chunk);
  if (lua_pcall(work_, 0, 1, 0) != 0) {
    std::string error = lua_tostring(work_, -1) ? lua_tostring(work_, -1) : "error";
    lua_settop(work_, base);
    return error;
  }
  // Assignments to the frame's locals go back into the frame.
  if (inFrame && lua_getstack(frame->thread, frame->level, &ar) != 0) {
    for (const auto& [name, n] : locals) {
      lua_getfield(work_, vals, name.c_str());
      lua_xmove(work_, frame->thread, 1);
      lua_setlocal(frame->thread, &ar, n);
    }
    lua_getinfo(frame->thread, "f", &ar);
    lua_xmove(frame->thread, work_, 1);
    const int function = lua_gettop(work_);
    for (int n = 1;; ++n) {
      const char* name = lua_getupvalue(work_, function, n);
      if (name == nullptr) break;
      lua_pop(work_, 1);
      if (*name == '\0' || std::any_of(locals.begin(), locals.end(),
                                       [name](const auto& l) { return l.first == name; }))
        continue;
      lua_getfield(work_, vals, name);
      lua_setupvalue(work_, function, n);
    }
    lua_pop(work_, 1);
  }
  // Leave only the result.
  lua_replace(work_, base + 1);
  lua_settop(work_, base + 1);
  return {};
}

std::string Debugger::Evaluate(Request& request) {
  const std::string expression = request.String("expression");
  const int frameIndex = request.Int("frameId") - 1;
  const Frame* frame = stopped_ && frameIndex >= 0 && frameIndex < static_cast<int>(frames_.size())
                           ? &frames_[static_cast<size_t>(frameIndex)]
                           : nullptr;
  const int top = lua_gettop(work_);
  const std::string error = EvaluateIn(frame, expression);
  if (!error.empty()) return error;
  const Rendered r = Render(-1);
  lua_settop(work_, top);
  Writer& b = request.body;
  b.Key("result");
  b.String(r.value.c_str(), static_cast<rapidjson::SizeType>(r.value.size()));
  b.Key("type");
  b.String(r.type.c_str());
  b.Key("variablesReference");
  b.Int(r.reference);
  return {};
}

std::string Debugger::SetVariable(Request& request) {
  if (!stopped_) return "the game is not stopped";
  const int reference = request.Int("variablesReference") - 1;
  if (reference < 0 || reference >= static_cast<int>(containers_.size()))
    return "no such variables reference";
  const Container container = containers_[static_cast<size_t>(reference)];
  const std::string name = request.String("name");
  const Frame* frame = container.kind == Container::Kind::Value
                           ? nullptr
                           : &frames_[static_cast<size_t>(container.frame)];
  const int top = lua_gettop(work_);
  std::string error = EvaluateIn(frame, request.String("value"));
  if (!error.empty()) return error;
  const int value = lua_gettop(work_);
  bool done = false;
  if (container.kind != Container::Kind::Value) {
    lua_Debug ar;
    if (lua_getstack(frame->thread, frame->level, &ar) == 0) return "the frame is gone";
    if (container.kind == Container::Kind::Locals) {
      int index = 0;
      for (int n = 1;; ++n) {
        const char* local = lua_getlocal(frame->thread, &ar, n);
        if (local == nullptr) break;
        lua_pop(frame->thread, 1);
        if (name == local) index = n;
      }
      if (index > 0) {
        lua_pushvalue(work_, value);
        lua_xmove(work_, frame->thread, 1);
        lua_setlocal(frame->thread, &ar, index);
        done = true;
      }
    } else {
      lua_getinfo(frame->thread, "f", &ar);
      lua_xmove(frame->thread, work_, 1);
      const int function = lua_gettop(work_);
      for (int n = 1; !done; ++n) {
        const char* upvalue = lua_getupvalue(work_, function, n);
        if (upvalue == nullptr) break;
        lua_pop(work_, 1);
        if (name == upvalue) {
          lua_pushvalue(work_, value);
          lua_setupvalue(work_, function, n);
          done = true;
        }
      }
    }
  } else {
    lua_getfield(work_, LUA_REGISTRYINDEX, kValuesKey);
    lua_rawgeti(work_, -1, container.slot);
    const int table = lua_gettop(work_);
    if (lua_type(work_, table) == LUA_TTABLE) {
      lua_pushnil(work_);
      while (!done && lua_next(work_, table) != 0) {
        lua_pop(work_, 1);
        std::string keyName;
        if (lua_type(work_, -1) == LUA_TSTRING) {
          keyName = lua_tostring(work_, -1);
        } else if (lua_type(work_, -1) == LUA_TNUMBER) {
          lua_pushvalue(work_, -1);
          keyName = "[" + std::string(lua_tostring(work_, -1)) + "]";
          lua_pop(work_, 1);
        }
        if (keyName == name) {
          lua_pushvalue(work_, -1);
          lua_pushvalue(work_, value);
          lua_settable(work_, table);
          done = true;
          lua_pop(work_, 1);
        }
      }
      if (!done) {  // a new field
        lua_pushstring(work_, name.c_str());
        lua_pushvalue(work_, value);
        lua_settable(work_, table);
        done = true;
      }
    }
  }
  if (!done) {
    lua_settop(work_, top);
    return "no variable '" + name + "' here";
  }
  const Rendered r = Render(value);
  lua_settop(work_, top);
  Writer& b = request.body;
  b.Key("value");
  b.String(r.value.c_str(), static_cast<rapidjson::SizeType>(r.value.size()));
  b.Key("type");
  b.String(r.type.c_str());
  b.Key("variablesReference");
  b.Int(r.reference);
  return {};
}

}  // namespace orvo::devtools
