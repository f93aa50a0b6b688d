// The script host through the real runtime: the frame loop and its guarded calls, events,
// NewLuaClass, the helpers of ForLua and LuaMemory, routines, the loader in loose-file mode,
// script arguments and the per-frame collection.
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/player/Player.h"
#include "engine/player/Time.h"
#include "engine/scene/SceneSystem.h"
#include "lua/ScriptError.h"
#include "resources/ResourceManager.h"
#include "script/LuaBridge.h"
#include "script/LuaLooper.h"
#include "script/LuaMemory.h"
#include "script/ScriptGame.h"

namespace {

using orvo::test::ScriptGame;

// Defining Update is not enough: it is called only from the moment the looper starts, and the
// three frames before that are not made up for, so the count is 3 and not 6.
TEST(FrameLoop, NothingIsCalledBeforeTheLooperStarts) {
  ScriptGame game;
  game.Start();
  game.Run("calls = 0; function Update() calls = calls + 1 end");
  game.Frames(3);
  game.Run("assert(calls == 0)");
  game.Run("Orvo.ForLua.startLuaLooper()");
  game.Frames(3);
  game.Run("assert(calls == 3, calls)");
}

// Checks the order of the calls within a frame and the step that each of them receives.
TEST(FrameLoop, UpdateLateUpdateAndFixedUpdateGetTheirSteps) {
  ScriptGame game(0.1);
  game.Start();
  game.Run(R"(
    order = {}
    function Update(dt, udt) order[#order + 1] = 'U'; lastDt, lastUdt = dt, udt end
    function LateUpdate() order[#order + 1] = 'L' end
    function FixedUpdate(step) fixedStep = step; fixedCalls = (fixedCalls or 0) + 1 end
    Orvo.ForLua.startLuaLooper())");
  // Two frames of 0.1 s make 0.2 s, and at a fixed step of 0.02 s that gives the ten FixedUpdate
  // calls expected below.
  game.Frames(2);
  // "ULUL" means that each frame finishes with LateUpdate before the next Update. The steps are
  // compared with a tolerance because they are floating-point values.
  game.Run(R"(
    assert(table.concat(order) == 'ULUL', table.concat(order))
    assert(math.abs(lastDt - 0.1) < 1e-6 and math.abs(lastUdt - 0.1) < 1e-6)
    assert(math.abs(fixedStep - 0.02) < 1e-6)
    assert(fixedCalls == 10, fixedCalls))");
}

// The first argument follows the time scale and the second does not, so a paused game still gets
// the real 0.1 s step.
TEST(FrameLoop, WithTimeScaleZeroUpdateGetsZeroAndTheRealStep) {
  ScriptGame game(0.1);
  game.Start();
  game.Run(R"(
    function Update(dt, udt) lastDt, lastUdt = dt, udt end
    Orvo.ForLua.startLuaLooper()
    Engine.Time.timeScale = 0)");
  game.Frames(1);
  game.Run("assert(lastDt == 0 and math.abs(lastUdt - 0.1) < 1e-6, lastDt .. ' ' .. lastUdt)");
  game.Run("assert(Engine.Time.timeScale == 0)");
}

// Each script call is guarded separately, so an error in Update or FixedUpdate does not keep
// LateUpdate from running in the same frame.
TEST(FrameLoop, AFailingCallLogsOneLinePerFrameAndTheFrameGoesOn) {
  ScriptGame game;
  game.Start();
  game.Run(R"(
    late = 0
    function Update() error('update broke') end
    function LateUpdate() late = late + 1 end
    function FixedUpdate() error('fixed broke') end
    Orvo.ForLua.startLuaLooper())");
  game.Frames(3);
  game.Run("assert(late == 3)");
  // Update runs once per frame, so three frames give exactly three lines. FixedUpdate can run
  // several times in a frame, so only its presence is checked.
  EXPECT_EQ(game.Count("luaUpdate err : "), 3);
  EXPECT_GT(game.Count("luaFixedUpdate err : "), 0);
  // Looks for one error that starts with the label and also carries the script's message followed
  // by a stack trace.
  bool traced = false;
  for (const std::string& e : game.Console().Errors()) {
    traced = traced || (e.rfind("luaUpdate err : ", 0) == 0 &&
                        e.find("update broke\nstack traceback") != std::string::npos);
  }
  EXPECT_TRUE(traced);
  // The guards caught the errors and logged them, so the player did not count them as its own.
  EXPECT_EQ(game.Player().ErrorCount(), 0);
}

// A second start has to reuse the existing components, yet pick up functions that were redefined
// in the meantime.
TEST(FrameLoop, StartingTwiceKeepsOneLooperAndOneBridgeAndReadsTheGlobalsAnew) {
  ScriptGame game;
  game.Start();
  game.Run("which = ''; function Update() which = which .. 'a' end; Orvo.ForLua.startLuaLooper()");
  game.Frames(1);
  game.Run("function Update() which = which .. 'b' end; Orvo.ForLua.startLuaLooper()");
  game.Frames(1);
  // The first frame adds 'a' and the second 'b'. A second looper would have given 'abb', and a
  // stale function 'aa'.
  game.Run("assert(which == 'ab', which)");
  engine::GameObject* object = Orvo::LuaManager::Instance()->GetGameObject();
  EXPECT_EQ(object->GetComponentsInChildren<Orvo::LuaLooper>().size(), 1u);
  EXPECT_EQ(object->GetComponentsInChildren<Orvo::LuaBridge>().size(), 1u);
  // The log line is written at each start, even when no new component is made, so it does not tell
  // how many loopers there are.
  EXPECT_EQ(game.Count("start Lua Looper"), 2);
}

// Follows events sent from C++ and from a script to the global Csharp2luaEvent.
TEST(Events, AreDeliveredOnceTheBridgeExistsAndGuarded) {
  ScriptGame game;
  game.Start();
  game.Run("got = {}; function Csharp2luaEvent(k, c) got[#got + 1] = k .. '=' .. c end");
  // There is no bridge yet, so the event is lost and not queued; `got` holds only the two later
  // ones.
  Orvo::LuaManager::Instance()->SendEventToLua("early", "dropped");
  game.Run("Orvo.ForLua.startLuaLooper()");
  Orvo::LuaManager::Instance()->SendEventToLua("key", "content");
  game.Run("Orvo.LuaManager.Instance:SendEventToLua('from', 'script')");
  game.Run("assert(#got == 2 and got[1] == 'key=content' and got[2] == 'from=script')");
  // Redefining the global has no effect until the looper is started again, because the bridge
  // keeps the function it read at the last start.
  game.Run("function Csharp2luaEvent() error('event broke') end; Orvo.ForLua.startLuaLooper()");
  Orvo::LuaManager::Instance()->SendEventToLua("k", "c");
  EXPECT_EQ(game.Count("csharp2luaEvent err : "), 1);
}

// Every way of failing gives an invalid table and no exception, so callers have to check
// IsValid().
TEST(NewLuaClass, AsksTheScriptsAndHandlesEmptyPathsAndErrors) {
  ScriptGame game;
  game.Start();
  Orvo::LuaManager& manager = *Orvo::LuaManager::Instance();
  game.Run("function CsharpNewLuaClass(path) return {path = path} end");
  EXPECT_FALSE(manager.NewLuaClass("Game.X").IsValid());  // no bridge yet
  game.Run("Orvo.ForLua.startLuaLooper()");
  const orvo::lua::LuaTable made = manager.NewLuaClass("Game.monobehaviour.LuaMonoBehaviour");
  EXPECT_EQ(made.GetString("path"), "Game.monobehaviour.LuaMonoBehaviour");
  EXPECT_FALSE(manager.NewLuaClass("").IsValid());
  EXPECT_FALSE(manager.NewLuaClass(std::nullopt).IsValid());
  // One line for the empty string and one for the absent path.
  EXPECT_EQ(game.Count("path不能为空"), 2);
  game.Run("function CsharpNewLuaClass() error('no class') end; Orvo.ForLua.startLuaLooper()");
  EXPECT_FALSE(manager.NewLuaClass("Game.X").IsValid());
  EXPECT_EQ(game.Count("csharpNewluaclass err : "), 1);
  // On the script side the same failure appears as nil.
  game.Run("assert(Orvo.LuaManager.Instance:NewLuaClass('Game.X') == nil)");
}

// Checks the console lines of the helpers and the order in which the callbacks run.
TEST(ForLua, LogsAndCallsBack) {
  ScriptGame game;
  game.Start();
  // The braces must come through unchanged: the text is logged as it stands and not used as a
  // format string with missing arguments.
  game.Run(R"(
    Orvo.ForLua.ConsolePrint('value {0} stays')
    Orvo.ForLua.ConsoleWarn('warn {1}')
    Orvo.ForLua.testCallback2(function(n) print('called with ' .. n) end)
    Orvo.ForLua.testCallback(function() print('called') end)
    Orvo.ForLua.restartGame())");
  const auto lines = game.Console().Lines();
  std::vector<std::string> texts;
  for (const auto& l : lines)
    texts.push_back(l.text);
  // Gives the index of the first line that contains the text, or -1 when there is none, so that
  // the lines after it can be checked by position.
  const auto at = [&](const std::string& s) {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].find(s) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  };
  EXPECT_GE(at("value {0} stays"), 0);
  EXPECT_GE(at("warn {1}"), 0);
  // The first match belongs to testCallback2, which is called first. The callback's own output
  // must be the very next line and the closing message the one after it.
  const int first = at("testCallback");
  EXPECT_EQ(texts[static_cast<size_t>(first + 1)], "called with 1");
  EXPECT_NE(texts[static_cast<size_t>(first + 2)].find("testCallback end"), std::string::npos);
  EXPECT_GE(at("restart game"), 0);
  // A number cannot stand in for a function, so the call raises instead of failing later inside
  // the helper.
  EXPECT_THROW(game.Run("Orvo.ForLua.testCallback2(5)"), orvo::lua::ScriptError);
}

// The checker works on a record that start() creates; total() without one raises an error that
// names the missing call.
TEST(LuaMemory, ReportsCountsAndNeedsStart) {
  ScriptGame game;
  game.Start();
  try {
    game.Run("Orvo.LuaMemory.total()");
    FAIL();
  } catch (const orvo::lua::ScriptError& e) {
    EXPECT_NE(e.Message().find("LuaMemory.start"), std::string::npos);
  }
  // Update is defined so that the looper holds at least one script function, which is what makes a
  // PotentialLeakCount of 1 or more certain.
  game.Run(R"(
    function Update() end
    Orvo.ForLua.startLuaLooper()
    Orvo.LuaMemory.start()
    Orvo.LuaMemory.total()
    Orvo.LuaMemory.snapshot()
    -- The record of the last check, as the log lines give it.
    local data = Orvo.LuaMemory.data
    assert(data.PotentialLeakCount >= 1 and data.TotalMemory > 0, tostring(data)))");
  const Orvo::LuaMemory::Record& record = *Orvo::LuaMemory::data;
  // The expected line is built from the record itself, because the real numbers depend on the
  // environment and cannot be fixed in the test.
  EXPECT_EQ(game.Count("total, PotentialLeakCount:" + std::to_string(record.potentialLeakCount) +
                       ", TotalMemory:" + std::to_string(record.totalMemory)),
            1);
  EXPECT_EQ(game.Count("start, PotentialLeakCount:"), 1);
  // Only the line from total() carries the memory figure; the line from start() has the leak count
  // alone.
  EXPECT_EQ(game.Count(", TotalMemory:"), 1);
  EXPECT_EQ(game.Count("LuaLooper.luaUpdate: function at _G.Update"), 1);
}

// The notes carry the frame number, so the expected string gives both the order and the timing of
// each wait.
TEST(Routines, WaitFramesSecondsAndEndOfFrameAndStop) {
  ScriptGame game(0.1);
  game.Start();
  // A routine runs up to its first wait inside the call that starts it, hence 'start12@0'. The
  // arguments 1 and 2 are passed on to the function.
  game.Run(R"(
    log = {}
    local host = Engine.GameObject.New('routines'):AddComponent('LuaCSCoroutine')
    local function note(s) log[#log + 1] = s .. '@' .. Engine.Time.frameCount end
    host:StartRoutine(function(a, b)
      note('start' .. a .. b)
      Engine.Routine.WaitFrames(2)
      note('frames')
      Engine.Routine.WaitSeconds(0.3)
      note('seconds')
      Engine.Routine.WaitEndOfFrame()
      note('end')
    end, 1, 2)
    stopped = Engine.Routine.Start(host, function()
      while true do coroutine.yield(); note('tick') end
    end))");
  game.Frames(1);
  // The second routine has ticked once, on frame 1. Stopping it marks it done and prevents a tick
  // on frame 2.
  game.Run("Engine.Routine.Stop(stopped); assert(stopped.isDone)");
  game.Frames(6);
  // Waiting 2 frames from frame 0 ends on frame 2; 0.3 s at 0.1 s per frame then ends on frame 5,
  // and the end of that same frame follows without another step.
  game.Run(R"(
    local s = table.concat(log, ' ')
    assert(s == 'start12@0 tick@1 frames@2 seconds@5 end@5', s))");
  // The wait functions have to be called from within a routine; from a plain chunk they raise.
  EXPECT_THROW(game.Run("Engine.Routine.WaitFrames(1)"), orvo::lua::ScriptError);
}

// Routines belong to the component that started them and end when it is destroyed, and an error in
// one does not stop the others on the same host.
TEST(Routines, StopWithTheirHostAndReportScriptErrors) {
  ScriptGame game(0.1);
  game.Start();
  game.Run(R"(
    ticks = 0
    host = Engine.GameObject.New('host'):AddComponent('LuaCSCoroutine')
    host:StartRoutine(function() while true do coroutine.yield(); ticks = ticks + 1 end end)
    host:StartRoutine(function() Engine.Routine.WaitFrames(1); error('routine broke') end))");
  game.Frames(2);
  // Unlike a failing Update, an error in a routine is counted by the player. It counts once,
  // because the routine is over after it.
  EXPECT_EQ(game.Player().ErrorCount(), 1);
  EXPECT_GE(game.Count("routine broke"), 1);
  game.Run("Engine.Object.Destroy(host.gameObject)");
  game.Frames(3);
  // Destruction happens at the end of the next frame, which still ticks once.
  game.Run("assert(ticks == 3, ticks)");
}

// Dots in a module name become folders under Assets/Lua, and the chunk is named by that path
// without the root or the extension.
TEST(Loader, LooseFilesFollowTheModulePathAndNameTheChunk) {
  ScriptGame game;
  // The module returns its own chunk name, so the test sees what error messages and debuggers
  // would show.
  game.Write("Assets/Lua/Game/ui/Login.lua", "return {where = debug.getinfo(1, 'S').source}");
  game.Start();
  game.Run(R"(
    local login = require 'Game.ui.Login'
    assert(login.where == '@Game/ui/Login', login.where))");
  game.Run(R"(
    local bytes, name = Orvo.ResourceManager.CustomLoader('Game.ui.Login')
    assert(name == 'Game/ui/Login' and bytes:find('return'), tostring(name)))");
  try {
    game.Run("require 'Game.missing'");
    FAIL();
  } catch (const orvo::lua::ScriptError& e) {
    EXPECT_NE(e.Message().find("Lua/Game/missing.lua'"), std::string::npos) << e.Message();
  }
  // A path under the writable folder answers false, while a path elsewhere answers true.
  EXPECT_EQ(
      Orvo::ResourceManager::IsLoadFromThisPath(Orvo::ConfigManager::WriteablePath() + "/x.ov"),
      false);
  EXPECT_TRUE(Orvo::ResourceManager::IsLoadFromThisPath("/somewhere/in/the/package.ov"));
}

// An empty script name is logged and gives no result. A missing descriptor gives nil, whereas
// requiring a missing module raises an error.
TEST(Loader, EmptyNamesAreLoggedAndDescriptorsLoad) {
  ScriptGame game;
  game.Write("Assets/Protobuf/Login.pb", "descriptor bytes");
  game.Start();
  std::string empty;
  EXPECT_FALSE(Orvo::ResourceManager::CustomLoader(empty));
  EXPECT_EQ(game.Count("Load lua script failed : filepath is empty! "), 1);
  game.Run(R"(
    assert(Orvo.ResourceManager.LoadProtoBuf('Login') == 'descriptor bytes')
    assert(Orvo.ResourceManager.LoadProtoBuf('Nope') == nil))");
}

// Covers the start-up arguments, the main script, the search path check and the collection that
// the manager runs by itself.
TEST(LuaManager, ArgumentsChunksSearchPathsAndTheCollectionEvery100Frames) {
  // The arguments are static and have to be set before Start. They are cleared again right after
  // it so that later tests do not inherit them.
  Orvo::LuaManager::SetScriptArguments({"one", "two"});
  ScriptGame game(0.01);
  game.Write("Assets/Lua/main.lua", "mainRan = true");
  game.Start();
  Orvo::LuaManager::SetScriptArguments({});
  Orvo::LuaManager& manager = *Orvo::LuaManager::Instance();
  manager.run();
  game.Run("assert(mainRan and #arg == 2 and arg[1] == 'one' and arg[2] == 'two')");
  game.Run("assert(Orvo.LuaManager.Instance.HasGameStart == false)");
  game.Run("Orvo.LuaManager.Instance.HasGameStart = true");
  EXPECT_TRUE(manager.HasGameStart);
  game.Run("Orvo.LuaManager.Instance:AddSearchPath('/abs/path')");
  try {
    // Only full paths are accepted, so a relative one raises an error that quotes it.
    game.Run("Orvo.LuaManager.Instance:RemoveSeachPath('rel/path')");
    FAIL();
  } catch (const orvo::lua::ScriptError& e) {
    EXPECT_NE(e.Message().find("rel/path is not a full path"), std::string::npos);
  }
  // The manager's own frames: collections on 100 and 200, never on 99 or 101.
  struct Case {
    // Frames to run in addition to those of the earlier rows.
    int frames;
    // The running total expected afterwards, not the number added by this row.
    int collections;
  };
  // The rows add up to frames 99, 100, 101 and 200, with 0, 1, 1 and 2 collections, so both sides
  // of the first boundary are checked.
  for (const Case c : {Case{99, 0}, Case{1, 1}, Case{1, 1}, Case{99, 2}}) {
    game.Frames(c.frames);
    EXPECT_EQ(manager.FullCollections(), c.collections) << engine::Time::FrameCount();
  }
}

// The looper and the bridge outlive the environment, so Dispose has to empty the functions they
// hold.
TEST(LuaManager, DisposeClearsTheScriptFunctionsAndTheEnvironment) {
  ScriptGame game;
  game.Start();
  game.Run("function Update() end; function Csharp2luaEvent() end; Orvo.ForLua.startLuaLooper()");
  Orvo::LuaManager& manager = *Orvo::LuaManager::Instance();
  manager.Dispose();
  EXPECT_EQ(manager.GetLuaEnv(), nullptr);
  EXPECT_FALSE(manager.luaLooper->luaUpdate.IsValid());
  EXPECT_FALSE(manager.luaBridge->csharp2luaEvent.IsValid());
  // The components still take part in the frame loop; these frames check that they get by without
  // an environment to call into.
  game.Frames(2);
}

// Marking the root is enough: the child is never marked itself and survives as part of its
// parent's subtree.
TEST(EngineTypes, DontDestroyOnLoadKeepsARootAndItsSubtreeAcrossALoad) {
  ScriptGame game;
  // Answers every scene name with an empty scene, so whatever exists after the load was carried
  // over from before it.
  game.Player().Scenes().SetProvider([](const std::string& name) {
    return std::optional<engine::SceneDescription>(engine::SceneDescription{name, {}});
  });
  game.Start();
  game.Run(R"(
    kept = Engine.GameObject.New('Kept')
    child = Engine.GameObject.New('KeptChild')
    child.transform:SetParent(kept.transform)
    Engine.Object.DontDestroyOnLoad(kept)
    dropped = Engine.GameObject.New('Dropped'))");
  // The return value says that the load was accepted; the frames that follow give it time to
  // finish before the objects are checked.
  ASSERT_TRUE(game.Player().Scenes().LoadScene("Next"));
  game.Frames(2);
  // The scripts still hold all three variables after the load, so IsNull is needed to tell a
  // destroyed object from a living one.
  game.Run(R"(
    assert(IsNull(dropped) and not IsNull(kept) and not IsNull(child))
    assert(child.transform.parent == kept.transform and Engine.GameObject.Find('Kept') == kept))");
}

}  // namespace
