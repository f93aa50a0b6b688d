// The debugger driven through the real `orvo` program by a test client of its protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devtools/DapClient.h"
#include "devtools/OrvoProcess.h"
#include "orvo/HostOptions.h"
#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using orvo::test::DapClient;
using orvo::test::OrvoProcess;

constexpr const char* kLogic = R"(local M = {}
local counter = 10
function M.step(n)
  local x = n * 2
  counter = counter + 1
  local y = x + counter
  return y
end
function M.loop()
  local total = 0
  for n = 1, 5 do
    total = total + n
  end
  return total
end
return M
)";

// ERROR_FRAME is filled in by DebugGame. The print happens on frame 3 only, so a run needs at
// least three frames before a test can look for "step gave".
constexpr const char* kMain = R"(local logic = require 'Game.logic'
local frame = 0
function Update()
  frame = frame + 1
  local result = logic.step(frame)
  if frame == 3 then Orvo.ForLua.ConsolePrint('step gave ' .. result) end
  if frame == ERROR_FRAME then local t = nil; return t.field end
  logic.loop()
end
Orvo.ForLua.startLuaLooper()
)";

constexpr int kStepLine = 5;   // counter = counter + 1
constexpr int kLoopLine = 12;  // total = total + n
constexpr int kErrorLine = 7;
constexpr int kLoopCallLine = 8;  // logic.loop() in Update

// Paths are compared as text with those the debugger reports, so symbolic links and dots in the
// temporary folder's path must be resolved first.
std::string Canonical(const fs::path& p) {
  return fs::weakly_canonical(p).string();
}

// A game whose Update calls into a module, erring on `errorFrame` (never when 0).
struct DebugGame {
  orvo::test::TempDir folder;
  explicit DebugGame(int errorFrame = 0, const std::string& extra = "") {
    std::string main = kMain;
    // 11 is the length of ERROR_FRAME. Update raises frame to 1 before the comparison, so 0 never
    // matches.
    main.replace(main.find("ERROR_FRAME"), 11, std::to_string(errorFrame));
    // `extra` goes in front, so its own lines count from 1 and those of kMain move down by its
    // length.
    folder.Write("Assets/Lua/main.lua", extra + main);
    folder.Write("Assets/Lua/Game/logic.lua", kLogic);
  }
  std::string Logic() const { return Canonical(folder.Path() / "Assets/Lua/Game/logic.lua"); }
  std::string Main() const { return Canonical(folder.Path() / "Assets/Lua/main.lua"); }
};

// Starts the game under the debugger, waiting for the editor, and connects to it.
struct Session {
  // Declared before the client, so that on destruction the client's socket closes before the
  // process object goes.
  OrvoProcess game;
  std::unique_ptr<DapClient> client;

  // Brings the session up to the point where breakpoints can be set. Each test sends
  // configurationDone itself, after its breakpoints, so that they are in place before the first
  // Update.
  Session(const DebugGame& g, int frames, bool loose = true) : game(Args(g, frames, loose)) {
    const auto port = game.WaitFor(R"(debugger listening on 127\.0\.0\.1:(\d+))");
    if (!port) {
      ADD_FAILURE() << "no debugger port in: " << game.Output();
      // ASSERT macros cannot be used in a constructor, so client stays null and each test checks
      // it before going on.
      return;
    }
    client = std::make_unique<DapClient>(std::stoi(*port));
    EXPECT_TRUE(client->Connected());
    const auto init = client->Request("initialize", R"({"adapterID":"orvo"})");
    EXPECT_TRUE(client->Body(init)["supportsConditionalBreakpoints"].GetBool());
    // Event also finds an "initialized" that arrived before the response to the request above.
    client->Event("initialized");
    client->Body(client->Request("attach"));
  }
  // Static, so that a test can start the same game without connecting to it. The port passed is 0;
  // the one really used is read from the program's output.
  static std::vector<std::string> Args(const DebugGame& g, int frames, bool loose) {
    std::vector<std::string> args = {"run", g.folder.Str(), "--headless",           "--fixed-dt",
                                     "0.1", "--frames",     std::to_string(frames), "--debug",
                                     "0",   "--debug-wait"};
    if (loose) args.push_back("--loose");
    return args;
  }
  // The request replaces the whole set for that file, so a list of "[]" clears it. Path and list
  // are pasted into the JSON unescaped and must already be valid there.
  void Breakpoints(const std::string& file, const std::string& list) {
    const auto r = client->Request(
        "setBreakpoints", R"({"source":{"path":")" + file + R"("},"breakpoints":)" + list + "}");
    for (const auto& bp : client->Body(r)["breakpoints"].GetArray())
      EXPECT_TRUE(bp["verified"].GetBool()) << DapClient::Text(bp);
  }
  // Waits for a stop and returns its body's reason.
  std::string Stopped(int* threadId = nullptr) {
    const auto e = client->Event("stopped");
    // Event has already recorded the failure; the empty reason then fails the caller's comparison
    // too, and threadId is left as it was.
    if (!e) return "";
    if (threadId) *threadId = (*e)["body"]["threadId"].GetInt();
    return (*e)["body"]["reason"].GetString();
  }
  // Returns the whole message because Body hands out references into it; the caller keeps it while
  // reading frames.
  DapClient::Message Stack(int threadId = 1) {
    return client->Request("stackTrace", R"({"threadId":)" + std::to_string(threadId) + "}");
  }
  // The top frame's id, source path and line.
  std::tuple<int, std::string, int> Top(int threadId = 1) {
    // Held in a variable because `frame` refers into it until the return.
    const auto s = Stack(threadId);
    const auto& frame = client->Body(s)["stackFrames"][0];
    const std::string path = frame.HasMember("source") && frame["source"].HasMember("path")
                                 ? frame["source"]["path"].GetString()
                                 : "";
    return {frame["id"].GetInt(), path, frame["line"].GetInt()};
  }
  // name -> value of a scope of a frame ("Locals", "Upvalues").
  std::map<std::string, std::string> Scope(int frameId, const std::string& name,
                                           int* reference = nullptr) {
    // Two round trips: the frame's scopes give a variablesReference, and that gives the variables.
    // An unknown scope name leaves the map empty and `reference` untouched.
    const auto scopes = client->Request("scopes", R"({"frameId":)" + std::to_string(frameId) + "}");
    std::map<std::string, std::string> values;
    for (const auto& scope : client->Body(scopes)["scopes"].GetArray()) {
      if (name != scope["name"].GetString()) continue;
      const int ref = scope["variablesReference"].GetInt();
      if (reference) *reference = ref;
      const auto vars =
          client->Request("variables", R"({"variablesReference":)" + std::to_string(ref) + "}");
      // Values are the debugger's display text, so the number 1 is compared as "1".
      for (const auto& v : client->Body(vars)["variables"].GetArray())
        values[v["name"].GetString()] = v["value"].GetString();
    }
    return values;
  }
  // The expression is pasted into a JSON string, so the caller must escape its quotes for JSON as
  // well as for C++.
  std::string Evaluate(int frameId, const std::string& expression) {
    const auto r =
        client->Request("evaluate", R"({"expression":")" + expression + R"(","frameId":)" +
                                        std::to_string(frameId) + R"(,"context":"repl"})");
    return client->Body(r)["result"].GetString();
  }
};

// One walk through the first Update with every kind of step, so each part depends on where the one
// before it stopped.
TEST(DebuggerTest, BreakpointLocalsUpvalueStepsEvaluateAndContinueToTheEnd) {
  const DebugGame game;
  Session s(game, 5);
  ASSERT_TRUE(s.client);
  s.Breakpoints(game.Logic(), R"([{"line":5}])");
  s.client->Body(s.client->Request("configurationDone"));

  int thread = 0;
  ASSERT_EQ(s.Stopped(&thread), "breakpoint");
  EXPECT_EQ(thread, 1);
  const auto stack = s.Stack();
  const auto& frames = s.client->Body(stack)["stackFrames"];
  ASSERT_GE(frames.Size(), 2u);
  EXPECT_EQ(frames[0]["source"]["path"].GetString(), game.Logic());
  EXPECT_EQ(frames[0]["line"].GetInt(), kStepLine);
  EXPECT_STREQ(frames[0]["name"].GetString(), "step");
  EXPECT_EQ(frames[1]["source"]["path"].GetString(), game.Main());
  EXPECT_EQ(frames[1]["line"].GetInt(), 5);

  // Frame ids hold only while the game stays stopped here; after each step the test asks Top for a
  // new one.
  const int top = frames[0]["id"].GetInt();
  const auto locals = s.Scope(top, "Locals");
  EXPECT_EQ(locals.at("n"), "1");
  EXPECT_EQ(locals.at("x"), "2");
  // The stop comes before the line runs, so counter still has its starting value.
  EXPECT_EQ(s.Scope(top, "Upvalues").at("counter"), "10");

  // Over: the next line of the same function, with the upvalue updated.
  s.client->Body(s.client->Request("next", R"({"threadId":1})"));
  EXPECT_EQ(s.Stopped(), "step");
  auto [id, path, line] = s.Top();
  EXPECT_EQ(path, game.Logic());
  EXPECT_EQ(line, kStepLine + 1);
  EXPECT_EQ(s.Evaluate(id, "counter"), "11");
  // x is 2 and counter is now 11, so 2 * 2 + 11 = 15.
  EXPECT_EQ(s.Evaluate(id, "x * 2 + counter"), "15");
  // After both escapes the debugger receives "n=" .. n. String results come back with quotes
  // around them.
  EXPECT_EQ(s.Evaluate(id, "\\\"n=\\\" .. n"), "\"n=1\"");

  // Set a local, read it back through evaluate.
  int localsRef = 0;
  // Called only for the reference, which setVariable needs to say which scope holds x.
  s.Scope(id, "Locals", &localsRef);
  const auto set =
      s.client->Request("setVariable", R"({"variablesReference":)" + std::to_string(localsRef) +
                                           R"(,"name":"x","value":"100"})");
  EXPECT_STREQ(s.client->Body(set)["value"].GetString(), "100");
  EXPECT_EQ(s.Evaluate(id, "x"), "100");

  // Out: back in Update.
  s.client->Body(s.client->Request("stepOut", R"({"threadId":1})"));
  EXPECT_EQ(s.Stopped(), "step");
  std::tie(id, path, line) = s.Top();
  EXPECT_EQ(path, game.Main());
  // The stop may be on the rest of the calling line or on the line after it; both are accepted.
  EXPECT_GE(line, 5);
  EXPECT_LE(line, 6);
  // The value x was set to reached the caller: 100 + 11.
  EXPECT_EQ(s.Evaluate(id, "result"), "111");

  // Over to the line that calls logic.loop, then into it.
  for (int i = 0; i < 4 && line != kLoopCallLine; ++i) {
    s.client->Body(s.client->Request("next", R"({"threadId":1})"));
    EXPECT_EQ(s.Stopped(), "step");
    std::tie(id, path, line) = s.Top();
  }
  ASSERT_EQ(line, kLoopCallLine);
  s.client->Body(s.client->Request("stepIn", R"({"threadId":1})"));
  EXPECT_EQ(s.Stopped(), "step");
  std::tie(id, path, line) = s.Top();
  EXPECT_EQ(path, game.Logic());
  EXPECT_EQ(line, kLoopLine - 2);  // local total = 0

  s.Breakpoints(game.Logic(), "[]");
  s.client->Body(s.client->Request("continue", R"({"threadId":1})"));
  // The order of the two events does not matter, since Event keeps the one it was not asked for.
  // The exit code is then checked both in the protocol and on the process.
  EXPECT_TRUE(s.client->Event("terminated"));
  const auto exited = s.client->Event("exited");
  ASSERT_TRUE(exited);
  EXPECT_EQ((*exited)["body"]["exitCode"].GetInt(), 0);
  EXPECT_EQ(s.game.Wait(), 0);
  EXPECT_NE(s.game.Output().find("step gave"), std::string::npos);
}

// Moves one breakpoint on the loop line through three forms, each set while the game is stopped by
// the one before.
TEST(DebuggerTest, ConditionsHitCountsAndLogpoints) {
  const DebugGame game;
  Session s(game, 4);
  ASSERT_TRUE(s.client);
  s.Breakpoints(game.Logic(),
                "[{\"line\":" + std::to_string(kLoopLine) + ",\"condition\":\"n == 3\"}]");
  s.client->Body(s.client->Request("configurationDone"));
  ASSERT_EQ(s.Stopped(), "breakpoint");
  auto [id, path, line] = s.Top();
  EXPECT_EQ(line, kLoopLine);
  EXPECT_EQ(s.Evaluate(id, "n"), "3");
  // The line has not run yet for n = 3, so total is 1 + 2.
  EXPECT_EQ(s.Evaluate(id, "total"), "3");

  // The second hit from now: n = 5 in this loop (the condition's hit at 3 counted nothing).
  s.Breakpoints(game.Logic(),
                "[{\"line\":" + std::to_string(kLoopLine) + ",\"hitCondition\":\"2\"}]");
  s.client->Body(s.client->Request("continue"));
  ASSERT_EQ(s.Stopped(), "breakpoint");
  std::tie(id, path, line) = s.Top();
  // After the stop at 3, n = 4 is the first hit and n = 5 the second.
  EXPECT_EQ(s.Evaluate(id, "n"), "5");

  // A logpoint writes and never stops: the run goes to its end.
  s.Breakpoints(game.Logic(), "[{\"line\":" + std::to_string(kLoopLine) +
                                  ",\"logMessage\":\"n={n} total={total}\"}]");
  s.client->Body(s.client->Request("continue"));
  const auto output = s.client->Event("output");
  ASSERT_TRUE(output);
  // The game was stopped at n = 5 in the first Update, so the next pass over the line is the start
  // of the second Update's loop. The message has no line end of its own; the debugger adds it.
  EXPECT_STREQ((*output)["body"]["output"].GetString(), "n=1 total=0\n");
  EXPECT_TRUE(s.client->Event("exited"));
  EXPECT_EQ(s.game.Wait(), 0);
}

TEST(DebuggerTest, BreaksOnAnUncaughtErrorWhereItHappened) {
  const DebugGame game(2);
  Session s(game, 5);
  ASSERT_TRUE(s.client);
  s.client->Body(s.client->Request("setExceptionBreakpoints", R"({"filters":["uncaught"]})"));
  s.client->Body(s.client->Request("configurationDone"));
  // Read directly and not through Stopped, because the text of the event is checked as well as its
  // reason.
  const auto stopped = s.client->Event("stopped");
  ASSERT_TRUE(stopped);
  EXPECT_STREQ((*stopped)["body"]["reason"].GetString(), "exception");
  EXPECT_NE(std::string((*stopped)["body"]["text"].GetString()).find("attempt to index"),
            std::string::npos);
  auto [id, path, line] = s.Top();
  EXPECT_EQ(path, game.Main());
  EXPECT_EQ(line, kErrorLine);
  // The locals can still be read, which shows that the stop comes before the error unwinds the
  // stack.
  EXPECT_EQ(s.Evaluate(id, "frame"), "2");
  s.client->Body(s.client->Request("continue"));
  // Then the guarded call logs it and the game goes on, as without the debugger.
  EXPECT_EQ(s.game.Wait(), 0);
  EXPECT_NE(s.game.Output().find("luaUpdate err : "), std::string::npos);
}

TEST(DebuggerTest, BundleModeMapsTheStackToTheScriptFiles) {
  const DebugGame game;
  // The session below runs without --loose, so the bundle must be packed before it starts.
  const auto pack = orvo::test::RunOrvo("pack " + game.folder.Str());
  ASSERT_EQ(pack.code, 0) << pack.output;
  Session s(game, 3, /*loose=*/false);
  ASSERT_TRUE(s.client);
  // The breakpoint names the script file on disk although the code comes from the bundle; the
  // stack must lead back to the same files.
  s.Breakpoints(game.Logic(), R"([{"line":5}])");
  s.client->Body(s.client->Request("configurationDone"));
  ASSERT_EQ(s.Stopped(), "breakpoint");
  const auto stack = s.Stack();
  const auto& frames = s.client->Body(stack)["stackFrames"];
  ASSERT_GE(frames.Size(), 2u);
  EXPECT_EQ(frames[0]["source"]["path"].GetString(), game.Logic());
  EXPECT_EQ(frames[0]["line"].GetInt(), kStepLine);
  EXPECT_EQ(frames[1]["source"]["path"].GetString(), game.Main());
  // Disconnecting lets the game go on. The stop was in the first Update and the print comes on the
  // third, so finding it shows that the breakpoint no longer holds the run.
  s.client->Request("disconnect");
  EXPECT_EQ(s.game.Wait(), 0);
  EXPECT_NE(s.game.Output().find("step gave"), std::string::npos);
}

TEST(DebuggerTest, CoroutinesAreThreadsAndPauseStopsTheRunningGame) {
  // A coroutine resumed every frame, and an engine object in a global.
  const DebugGame game(0, R"(worker = coroutine.create(function()
  local turns = 0
  while true do
    turns = turns + 1
    coroutine.yield(turns)
  end
end)
host = Engine.GameObject.Find('Orvo')
local logicOfWorker = require 'Game.logic'
local oldStep = logicOfWorker.step
logicOfWorker.step = function(n) coroutine.resume(worker) return oldStep(n) end
)");
  // Far more frames than the test needs, so that the game is still running when the pause request
  // comes.
  Session s(game, 100000);
  ASSERT_TRUE(s.client);
  // Counted within the extra text, which stands at the top of main.lua. The wrapper it puts on the
  // shared module table is what Update calls, so every frame resumes the worker.
  s.Breakpoints(game.Main(), R"([{"line":4}])");  // turns = turns + 1
  s.client->Body(s.client->Request("configurationDone"));
  int thread = 0;
  ASSERT_EQ(s.Stopped(&thread), "breakpoint");
  // Thread 1 is the main flow, so a coroutine must have another id.
  EXPECT_NE(thread, 1);
  const auto threads = s.client->Request("threads");
  bool listed = false;
  for (const auto& t : s.client->Body(threads)["threads"].GetArray())
    listed = listed || t["id"].GetInt() == thread;
  EXPECT_TRUE(listed) << DapClient::Text(s.client->Body(threads));
  auto [id, path, line] = s.Top(thread);
  EXPECT_EQ(path, game.Main());
  EXPECT_EQ(line, 4);
  // The first resume is stopped before the increment.
  EXPECT_EQ(s.Evaluate(id, "turns"), "0");
  // The main flow is stopped too, inside the step that resumed the coroutine.
  const auto mainStack = s.Stack(1);
  EXPECT_GE(s.client->Body(mainStack)["stackFrames"].Size(), 2u);
  // Engine objects show by type and name, and open to their name and type.
  const auto host = s.client->Request("evaluate", R"({"expression":"host","context":"repl"})");
  EXPECT_STREQ(s.client->Body(host)["result"].GetString(), "Engine.GameObject \"Orvo\"");
  const int ref = s.client->Body(host)["variablesReference"].GetInt();
  const auto fields =
      s.client->Request("variables", R"({"variablesReference":)" + std::to_string(ref) + "}");
  EXPECT_STREQ(s.client->Body(fields)["variables"][0]["value"].GetString(), "\"Orvo\"");

  s.Breakpoints(game.Main(), "[]");
  s.client->Body(s.client->Request("continue"));
  s.client->Body(s.client->Request("pause", R"({"threadId":1})"));
  EXPECT_EQ(s.Stopped(), "pause");
  // Ends the run long before its frames are used up, still with exit code 0.
  s.client->Request("terminate");
  EXPECT_EQ(s.game.Wait(), 0);
}

TEST(DebuggerTest, ABreakpointInCodeTheCompilerHasTakenStillStops) {
  orvo::test::TempDir folder;
  folder.Write("Assets/Lua/main.lua", R"(local frame, acc = 0, 0
local function work(i)
  acc = acc + i
end
function Update()
  frame = frame + 1
  for i = 1, 2000 do work(i) end
  if frame == 20 then Orvo.ForLua.ConsoleWarn('warm') end  -- errors are written at once
end
Orvo.ForLua.startLuaLooper()
)");
  // Attached from the start, no breakpoint: the loop is compiled before one is set.
  OrvoProcess game({"run", folder.Str(), "--headless", "--fixed-dt", "0.1", "--debug", "0"});
  const auto port = game.WaitFor(R"(debugger listening on 127\.0\.0\.1:(\d+))");
  ASSERT_TRUE(port);
  DapClient client(std::stoi(*port));
  client.Body(client.Request("initialize"));
  client.Body(client.Request("configurationDone"));
  // By then work has run 20 * 2000 = 40000 times. Setting the breakpoint earlier would not test
  // code that is already compiled.
  ASSERT_TRUE(game.WaitFor("warm"));
  const std::string file = Canonical(folder.Path() / "Assets/Lua/main.lua");
  client.Body(client.Request(
      "setBreakpoints", R"({"source":{"path":")" + file + R"("},"breakpoints":[{"line":3}]})"));
  const auto stopped = client.Event("stopped");
  ASSERT_TRUE(stopped);
  EXPECT_STREQ((*stopped)["body"]["reason"].GetString(), "breakpoint");
  client.Request("terminate");
  EXPECT_EQ(game.Wait(), 0);
}

TEST(DebuggerTest, AnInterruptedRunStopsWaitingForTheEditor) {
  const DebugGame game;
  {
    // Waiting for an editor that never comes.
    OrvoProcess run(Session::Args(game, 5, true));
    ASSERT_TRUE(run.WaitFor("waiting for the editor"));
    run.Signal(SIGINT);
    // The usual exit code for a run ended by a signal: 128 + 2 = 130 for SIGINT.
    EXPECT_EQ(run.Wait(), 128 + SIGINT);
  }
  // Stopped at a breakpoint.
  Session s(game, 100000);
  ASSERT_TRUE(s.client);
  s.Breakpoints(game.Logic(), R"([{"line":5}])");
  s.client->Body(s.client->Request("configurationDone"));
  ASSERT_EQ(s.Stopped(), "breakpoint");
  // The game is held at the breakpoint here, so the signal has to end that wait too.
  s.game.Signal(SIGINT);
  EXPECT_EQ(s.game.Wait(), 128 + SIGINT);
}

TEST(DebuggerTest, CommandLine) {
  using orvo::host::ParseHostOptions;
  EXPECT_EQ(*ParseHostOptions({"run", "--debug"}).debugPort, orvo::host::kDefaultDebugPort);
  EXPECT_EQ(*ParseHostOptions({"run", "--debug", "9000", "game"}).debugPort, 9000);
  // The port is optional: "game" is not a number, so it is taken as the game's folder and --debug
  // keeps its default.
  const auto o = ParseHostOptions({"run", "--debug", "game", "--debug-wait", "--watch"});
  EXPECT_EQ(o.game, "game");
  EXPECT_TRUE(o.debugWait && o.watch);
  EXPECT_FALSE(ParseHostOptions({"run"}).debugPort.has_value());
  // Waiting for an editor makes no sense without the debugger, so --debug-wait turns it on.
  EXPECT_TRUE(ParseHostOptions({"run", "--debug-wait"}).debugPort.has_value());
  // Ports end at 65535.
  EXPECT_THROW(ParseHostOptions({"run", "--debug", "70000"}), std::invalid_argument);
  EXPECT_EQ(ParseHostOptions({"heapdiff", "a", "b"}).heapDiffArgs,
            (std::vector<std::string>{"a", "b"}));
}

}  // namespace
