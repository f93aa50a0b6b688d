// Script-driven components and the widget hand-over through the real runtime: the life of a
// LuaMonoBehaviour's script object, its widgets and infos, re-attachment, the references it
// leaves behind, and UIBind and UISet as templates and scripts see them.
#include <gtest/gtest.h>

#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneSystem.h"
#include "lua/LuaState.h"
#include "lua/ScriptError.h"
#include "script/LuaMemory.h"
#include "script/LuaMonoBehaviour.h"
#include "script/ScriptGame.h"
#include "ui/ICustomCycle.h"
#include "ui/IEventClear.h"
#include "ui/UIBind.h"
#include "ui/UISet.h"

namespace {

using engine::GameObject;
using Orvo::LuaMonoBehaviour;
using Orvo::UIBind;
using orvo::test::ScriptGame;

// A class whose script objects append "<event><id>" to the global `trace` and are kept in
// `made` by id; "initUI" also notes whether it was handed the object's own component.
constexpr const char* kClasses = R"(
trace = ''
made = {}
local Class = {}
Class.__index = Class
for _, name in ipairs({'awake', 'onenable', 'start', 'ondisable', 'ondestroy'}) do
  Class[name] = function(self, extra)
    assert(extra == nil, name .. ' got an extra argument')
    trace = trace .. name .. self.id .. ' '
  end
end
function Class.initUI(self, mono)
  trace = trace .. 'initUI' .. self.id .. (mono == self.__mono and '' or '(other)') .. ' '
end
local Partial = {initUI = Class.initUI}
Partial.__index = Partial
function CsharpNewLuaClass(path)
  if path == 'Game.Broken' then error('no such class') end
  local object = setmetatable({id = #made + 1, path = path}, path == 'Game.Partial' and Partial or Class)
  made[object.id] = object
  return object
end
)";

// Script object ids count the objects made, not the components: ids start at 1 and grow with every
// successful CsharpNewLuaClass call, so "awake2" in a trace may belong to the second script object
// of one component.
class ScriptComponentTest : public ::testing::Test {
 protected:
  // The classes are loaded but the looper is left off, because one test needs a component that
  // wakes before the looper runs. The other tests that need script objects call StartLooper
  // themselves.
  void SetUp() override {
    game.Start();
    game.Run(kClasses);
  }
  // The leak checker's record is process-wide: leave none for the tests that follow.
  void TearDown() override { Orvo::LuaMemory::data.reset(); }
  // Starting the looper is also what makes the host read the script's global functions, so a test
  // that replaces CsharpNewLuaClass has to do it before this call.
  void StartLooper() { game.Run("Orvo.ForLua.startLuaLooper()"); }
  // Dereferences the lookup directly, so the global `trace` must stay a string; clear it with
  // ClearTrace and never with nil.
  std::string Trace() { return *game.Env().Globals().GetString("trace"); }
  void ClearTrace() { game.Run("trace = ''"); }
  // A component on an object that is inactive until `activate`, so that its fields are set
  // before it wakes.
  LuaMonoBehaviour* Inactive(const std::string& name, const std::string& luaPath = "Game.Win") {
    GameObject* object = GameObject::Create(name);
    object->SetActive(false);
    auto* mono = object->AddComponent<LuaMonoBehaviour>();
    mono->luaPath = luaPath;
    return mono;
  }

  ScriptGame game;
};

// Activation delivers initUI, awake and onenable within the SetActive call, while start waits for
// a frame.
TEST_F(ScriptComponentTest, AnActiveObjectSeesInitUIAwakeOnEnableStartThenDisableAndDestroyOnce) {
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win");
  mono->GetGameObject()->SetActive(true);
  EXPECT_EQ(Trace(), "initUI1 awake1 onenable1 ");
  // Two frames rather than one, so that a start repeated on the second frame would show in the
  // trace.
  game.Frames(2);
  EXPECT_EQ(Trace(), "initUI1 awake1 onenable1 start1 ");
  ClearTrace();
  // Toggling the component repeats only the enable and disable events; start does not come a
  // second time.
  mono->SetEnabled(false);
  mono->SetEnabled(true);
  EXPECT_EQ(Trace(), "ondisable1 onenable1 ");
  ClearTrace();
  // Destroying an enabled component disables it first. The immediate form runs both events before
  // the next line, with no frame needed.
  engine::Object::DestroyImmediate(mono->GetGameObject());
  EXPECT_EQ(Trace(), "ondisable1 ondestroy1 ");
  game.Run("assert(made[1].path == 'Game.Win')");
}

// Reading ScriptEnv() on a component that has not woken creates its script object at once, with
// initUI as the only event so far.
TEST_F(ScriptComponentTest, ScriptEnvBeforeTheCreationHookInitialisesOnceAndAwakeStillComes) {
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win");
  const orvo::lua::LuaTable env = mono->ScriptEnv();
  ASSERT_TRUE(env.IsTable());
  EXPECT_EQ(mono->GetLuaTable(), env);
  EXPECT_EQ(Trace(), "initUI1 ");
  // Waking finds the script object already there, so initUI is not repeated and only awake and
  // onenable are added to the trace.
  mono->GetGameObject()->SetActive(true);
  EXPECT_EQ(Trace(), "initUI1 awake1 onenable1 ");
  EXPECT_EQ(mono->ScriptEnv(), env);
}

// A failed first initialisation is final for that component: neither reading the environment, nor
// a later looper start, nor AttachToParent tries again.
TEST_F(ScriptComponentTest, WithoutAScriptObjectEveryEventIsSkippedAndInitIsNotRetried) {
  struct Case {
    const char* what;
    bool looper;
    const char* luaPath;
  } const cases[] = {
      {"before the looper starts", false, "Game.Win"},
      {"an empty path", true, ""},
      {"a class that raises", true, "Game.Broken"},
  };
  // The order of the cases matters. They share one game, and the looper cannot be unstarted, so
  // the case without it has to come first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.looper) StartLooper();
    LuaMonoBehaviour* mono = Inactive("Win", c.luaPath);
    mono->GetGameObject()->SetActive(true);
    game.Frames(1);
    EXPECT_FALSE(mono->ScriptEnv().IsValid());
    // The conditions of the first case are now met, yet the component stays without a script
    // object because its one attempt is spent.
    StartLooper();
    EXPECT_FALSE(mono->ScriptEnv().IsValid());
    EXPECT_FALSE(mono->GetLuaTable().IsValid());
    mono->AttachToParent();
    engine::Object::DestroyImmediate(mono->GetGameObject());
    EXPECT_EQ(Trace(), "");
  }
  // These are totals over all three cases. Each message appears once although its component was
  // activated, read several times and attached, which shows that the attempt ran only once.
  EXPECT_EQ(game.Count("path不能为空"), 1);
  EXPECT_EQ(game.Count("csharpNewluaclass err : "), 1);
}

// Game.Partial has initUI and nothing else, so the awake, onenable, start, ondisable and ondestroy
// steps each meet a missing function and must pass quietly.
TEST_F(ScriptComponentTest, MissingFunctionsAreSkipped) {
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win", "Game.Partial");
  mono->GetGameObject()->SetActive(true);
  game.Frames(1);
  engine::Object::DestroyImmediate(mono->GetGameObject());
  EXPECT_EQ(Trace(), "initUI1 ");
}

// Each widget is stored in the script object under its key, and its info under the same key in
// `__infos`.
TEST_F(ScriptComponentTest, WidgetsAndInfosGoIntoTheScriptObjectLaterKeysWinning) {
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win");
  mono->info = "the window";
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* bind = mono->GetGameObject()->AddComponent<UIBind>();
  // Key "a" occurs twice. The second record replaces both the widget and the info, so o.a ends as
  // B and infos.a as '', not as "first a".
  bind->widgets = {{"a", "first a", a}, {"b", "b's transform", b->GetTransform()}, {"a", "", b}};
  mono->GetGameObject()->SetActive(true);
  game.Run(R"(
    local o = made[1]
    assert(o.__mono.luaPath == 'Game.Win' and o.__mono.info == 'the window', 'the component')
    assert(o.a == Engine.GameObject.Find('B'), 'the later a')
    assert(o.b == Engine.GameObject.Find('B').transform, 'a component widget')
    local infos = o.__infos
    assert(infos.__mono == 'the window', 'the component info')
    assert(infos.a == '' and infos.b == "b's transform", 'widget infos')
  )");
  // No UIBind at all: only "__mono" and an infos table holding the component's info.
  LuaMonoBehaviour* bare = Inactive("Bare");
  bare->GetGameObject()->SetActive(true);
  // The inner next gives the first key and the outer one asks for the key after it; nil there
  // means "__mono" is the only entry. Its value is '' because this component's info was never set.
  game.Run(
      "local o = made[2]; assert(o.__infos.__mono == '' and next(o.__infos, next(o.__infos)) == "
      "nil)");
}

// Follows one component through release, a dead period and a new attachment, with ids showing
// which script object received each event.
TEST_F(ScriptComponentTest, RemoveFromParentReleasesOnceAndReattachingMakesAFreshScriptObject) {
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win");
  mono->GetGameObject()->SetActive(true);
  game.Frames(1);
  mono->AttachToParent();  // already initialised: nothing new
  ClearTrace();
  mono->RemoveFromParent();
  // The second removal finds the script object already gone, so ondestroy is not called again.
  mono->RemoveFromParent();
  EXPECT_EQ(Trace(), "ondestroy1 ");
  // The field is read here, not the ScriptEnv() accessor, which could create an object as a side
  // effect.
  EXPECT_FALSE(mono->scriptEnv.IsValid());
  // isInit stays set after the release, which is what keeps the accessor on the next line from
  // making a new script object. Only AttachToParent does that.
  EXPECT_TRUE(mono->isInit);
  EXPECT_FALSE(mono->ScriptEnv().IsValid());  // not re-made by reading it
  mono->SetEnabled(false);                    // a released component forwards nothing
  mono->SetEnabled(true);
  EXPECT_EQ(Trace(), "ondestroy1 ");

  // A cached window shown again: the new object catches up on awake, onenable and start.
  ClearTrace();
  // The engine has already given this component its awake and start and will not do so again, so
  // AttachToParent itself must call them on the new object. All four events arrive without a
  // frame.
  mono->AttachToParent();
  EXPECT_EQ(Trace(), "initUI2 awake2 onenable2 start2 ");
  // Attaching while a script object exists must not make another. A third object would show up as
  // id 3 in the final trace.
  mono->AttachToParent();
  ClearTrace();
  engine::Object::DestroyImmediate(mono->GetGameObject());
  EXPECT_EQ(Trace(), "ondisable2 ondestroy2 ");
}

// Here the object is still inactive, so attaching calls initUI alone. Calling the other hooks as
// well would deliver them twice once the engine wakes the component.
TEST_F(ScriptComponentTest, ReattachingBeforeTheEngineWokeTheComponentLeavesTheHooksToTheEngine) {
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win");
  mono->AttachToParent();
  mono->RemoveFromParent();
  mono->AttachToParent();
  EXPECT_EQ(Trace(), "initUI1 ondestroy1 initUI2 ");
  // The engine's first wake reaches the script object that is current now, number 2; the released
  // number 1 gets nothing more.
  mono->GetGameObject()->SetActive(true);
  game.Frames(1);
  EXPECT_EQ(Trace(), "initUI1 ondestroy1 initUI2 awake2 onenable2 start2 ");
}

// Attach and release work through the ICustomCycle interface, and they reach a component that the
// engine has never woken.
TEST_F(ScriptComponentTest, AWindowReachesItsComponentsThroughTheCycleInterfaceInactiveOnesToo) {
  StartLooper();
  LuaMonoBehaviour* outer = Inactive("Outer");
  LuaMonoBehaviour* inner = Inactive("Inner");
  inner->GetTransform()->SetParent(outer->GetTransform());
  outer->GetGameObject()->SetActive(true);  // the inner object stays inactive
  ClearTrace();
  // The argument true includes inactive objects; without it the inner component would be left out
  // of the list.
  const auto cycles = outer->GetGameObject()->GetComponentsInChildren<Orvo::ICustomCycle>(true);
  ASSERT_EQ(cycles.size(), 2u);
  EXPECT_TRUE(outer->GetGameObject()->GetComponentsInChildren<Orvo::IEventClear>(true).empty());
  for (Orvo::ICustomCycle* c : cycles)
    c->AttachToParent();
  EXPECT_EQ(Trace(), "initUI2 ");  // the outer one was made when it woke
  for (Orvo::ICustomCycle* c : cycles)
    c->RemoveFromParent();
  // The outer component comes before its child, and the inner script object gets its ondestroy
  // although it never saw awake. No ondisable appears, since releasing is not the same as
  // disabling.
  EXPECT_EQ(Trace(), "initUI2 ondestroy1 ondestroy2 ");
}

// The release must complete even when the script's own cleanup fails, otherwise the component
// would go on holding the script object and its functions.
TEST_F(ScriptComponentTest, AnOnDestroyThatRaisesStillReleasesTheScriptObject) {
  // The raising function is set on the object itself and so hides the class's ondestroy. The
  // replacement is in place before StartLooper because the function is read at that point.
  game.Run(R"(
    local make = CsharpNewLuaClass
    CsharpNewLuaClass = function(path)
      local o = make(path)
      o.ondestroy = function() error('closing failed') end
      return o
    end)");
  StartLooper();
  // The environment is ticked before both counts, so that they are taken in the same state and can
  // be compared.
  game.Env().Tick();
  const size_t before = game.Env().HeldReferenceCount();
  LuaMonoBehaviour* mono = Inactive("Win");
  mono->GetGameObject()->SetActive(true);
  // The call comes straight from C++ here, so the script error reaches the caller instead of the
  // console.
  EXPECT_THROW(mono->RemoveFromParent(), orvo::lua::ScriptError);
  EXPECT_FALSE(mono->scriptEnv.IsValid());
  EXPECT_FALSE(mono->luaOnDestroy.IsValid());
  mono->RemoveFromParent();  // nothing left to call
  engine::Object::DestroyImmediate(mono->GetGameObject());
  game.Env().Tick();
  // The script's `made` table still lists the object at this point, so the equal count is about
  // references held from outside the scripts.
  EXPECT_EQ(game.Env().HeldReferenceCount(), before);
}

// An error in an event called by the engine is logged, and the component stays in use.
TEST_F(ScriptComponentTest, AScriptErrorInAnEventIsReportedForThatEventAndTheGameGoesOn) {
  game.Run(R"(
    local make = CsharpNewLuaClass
    CsharpNewLuaClass = function(path)
      local o = make(path)
      o.start = function() error('start failed') end
      return o
    end)");
  StartLooper();
  LuaMonoBehaviour* mono = Inactive("Win");
  mono->GetGameObject()->SetActive(true);
  // The failing start runs on the first frame; the second frame shows that it is not tried again,
  // since the message is counted once.
  game.Frames(2);
  EXPECT_EQ(game.Count("start failed"), 1);
  EXPECT_EQ(game.Count("(uncaught in "), 1);
  mono->SetEnabled(false);
  // start is missing because its replacement raises without writing to the trace, while the later
  // ondisable still arrives.
  EXPECT_EQ(Trace(), "initUI1 awake1 onenable1 ondisable1 ");
}

TEST_F(ScriptComponentTest, AThousandCreateDestroyCyclesLeaveNoReference) {
  StartLooper();
  // With weak values the table no longer keeps script objects alive. Ids may then be given out
  // again after a collection, which is harmless as this test does not read the trace.
  game.Run("made = setmetatable({}, {__mode = 'v'})");  // the class's own list must not hold
  // Settles the environment before the baseline, with the same tick and full collection that
  // precede the final count.
  game.Env().Tick();
  game.Env().FullCollect();
  const size_t before = game.Env().HeldReferenceCount();
  game.Run("Orvo.LuaMemory.start(); leaksBefore = Orvo.LuaMemory.data.PotentialLeakCount");
  GameObject* icon = GameObject::Create("Icon");
  for (int i = 0; i < 1000; ++i) {
    LuaMonoBehaviour* mono = Inactive("Win");
    // The "self" widget closes a loop: the component holds the script object, and the script
    // object holds the component. The shared icon outlives all the cycles, so a reference left on
    // it would also add up.
    mono->GetGameObject()->AddComponent<UIBind>()->widgets = {{"icon", "i", icon},
                                                              {"self", "", mono}};
    mono->GetGameObject()->SetActive(true);
    // Every second component is released and attached again, which makes 500 extra script objects,
    // 1500 in all.
    if (i % 2 == 0) {
      mono->RemoveFromParent();
      mono->AttachToParent();
    }
    // Destroy is deferred, so the objects pile up until a frame runs. The frame at i = 100 clears
    // numbers 1 to 100, and the one after the loop clears the last 99, 901 to 999.
    engine::Object::Destroy(mono->GetGameObject());
    if (i % 100 == 0) game.Frames(1);
  }
  game.Frames(1);
  game.Env().Tick();
  game.Env().FullCollect();
  EXPECT_EQ(game.Env().HeldReferenceCount(), before);
  EXPECT_EQ(game.Env().DeadProxyCount(), 0u);
  game.Run(R"(
    Orvo.LuaMemory.total()
    assert(Orvo.LuaMemory.data.PotentialLeakCount == leaksBefore, 'leak checker')
  )");
}

// ---- UIBind and UISet ----

TEST_F(ScriptComponentTest, UIBindAnswersFromTheFirstRecordOfAKey) {
  GameObject* a = GameObject::Create("A");
  GameObject* gone = GameObject::Create("Gone");
  auto* bind = GameObject::Create("Holder")->AddComponent<UIBind>();
  // Key "a" has two records to show that the first one answers, the opposite of what a script
  // object receives from the same list. "gone" points to an object that is destroyed next.
  bind->widgets = {{"a", "first", a}, {"a", "second", gone}, {"gone", "kept", gone}};
  // Destroying the widget leaves its record in place: GetWidget then gives null while GetInfo
  // still gives "kept".
  engine::Object::DestroyImmediate(gone);
  struct Case {
    const char* key;
    engine::Object* widget;
    // No value means that the key is unknown, which differs from an empty info on a known key.
    // Keys are case-sensitive, so "A" does not find "a".
    std::optional<std::string> info;
  } const cases[] = {
      {"a", a, "first"},
      {"gone", nullptr, "kept"},
      {"A", nullptr, std::nullopt},
      {"", nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(bind->GetWidget(c.key), c.widget);
    EXPECT_EQ(bind->GetInfo(c.key), c.info);
  }
  // Nothing has set these two fields, so the values are the component's defaults.
  EXPECT_EQ(bind->prefabPath, "Assets/OVAssets/UI/Prefabs/");
  EXPECT_EQ(bind->bindPath, "Lua/Game/uibind/");
}

// The widgets cover an object, a component on a child, the holder's own transform, and null. Three
// of them leave out "info", which must load as an empty string.
constexpr const char* kWindow = R"({"objects": [{"name": "Win", "components": [
  {"type": "UIBind", "fields": {"prefabPath": "Assets/UI/", "bindPath": "Lua/Bind/", "widgets": [
    {"key": "ok", "info": "confirm", "widget": {"$ref": "Win/Ok"}},
    {"key": "okSet", "widget": {"$ref": "Win/Ok", "component": "UISet"}},
    {"key": "self", "widget": {"$ref": "Win", "component": "Transform"}},
    {"key": "none", "widget": null}]}},
  {"type": "UISet"},
  {"type": "LuaMonoBehaviour", "fields": {"luaPath": "Game.Win", "info": "main"}}],
  "children": [{"name": "Ok", "components": [{"type": "UISet"}]}]}]})";

TEST_F(ScriptComponentTest, TemplatesAndLiveCopiesCarryTheWidgetsAndTheComponentFields) {
  StartLooper();
  game.Player().Scenes().LoadDescriptionNow(engine::SceneFile::Parse(kWindow, "S", "S.scene"));
  GameObject* win = GameObject::Find("Win");
  ASSERT_NE(win, nullptr);
  // The copy's references have to lead into the copy. A shallow copy would still point to the
  // first window's Ok, and the loop below would fail because it looks up Ok under each object.
  GameObject* copy = game.Player().Scenes().Instantiate(*win);
  for (GameObject* object : {win, copy}) {
    SCOPED_TRACE(object == win ? "from the file" : "the live copy");
    auto* bind = object->GetComponent<UIBind>();
    GameObject* ok = object->GetTransform()->Find("Ok")->GetGameObject();
    EXPECT_EQ(bind->GetWidget("ok"), ok);
    EXPECT_EQ(bind->GetInfo("ok"), "confirm");
    EXPECT_EQ(bind->GetWidget("okSet"), ok->GetComponent<Orvo::UISet>());
    EXPECT_EQ(bind->GetWidget("self"), object->GetTransform());
    // The record exists but has no info in the file, so the answer is an empty string and not the
    // missing value an unknown key gives.
    EXPECT_EQ(bind->GetInfo("none"), "");
    EXPECT_EQ(bind->widgets.size(), 4u);
    EXPECT_EQ(bind->prefabPath, "Assets/UI/");
    EXPECT_EQ(bind->bindPath, "Lua/Bind/");
    auto* mono = object->GetComponent<LuaMonoBehaviour>();
    EXPECT_EQ(mono->luaPath, "Game.Win");
    EXPECT_EQ(mono->info, "main");
    EXPECT_EQ(mono->ScriptEnv().GetString("path"), "Game.Win");
  }
  // Each window woke once with its own script object. There is no start because no frame has run,
  // and no third initUI because ScriptEnv() above only read the existing objects.
  EXPECT_EQ(Trace(), "initUI1 awake1 onenable1 initUI2 awake2 onenable2 ");
}

// A reference that leads nowhere fails while the file is parsed, and the message must contain the
// field's path with its index so that the bad entry can be found.
TEST_F(ScriptComponentTest, ABrokenWidgetReferenceNamesTheField) {
  const char* bad = R"({"objects": [{"name": "Win", "components": [{"type": "UIBind", "fields":
    {"widgets": [{"key": "x", "widget": {"$ref": "Win/Nope"}}]}}]}]})";
  try {
    engine::SceneFile::Parse(bad, "S", "S.scene");
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("widgets[0].widget"), std::string::npos) << e.what();
  }
}

TEST_F(ScriptComponentTest, UISetBindsWidgetsItsOwnObjectAndOptionallyInfos) {
  // The keys "gameObject" and "transform" clash on purpose with the two names that Bind fills in
  // itself. Empty has a UIBind without widgets, and Unbound has none at all.
  game.Player().Scenes().LoadDescriptionNow(engine::SceneFile::Parse(R"({"objects": [
    {"name": "Win", "components": [{"type": "UIBind", "fields": {"widgets": [
      {"key": "ok", "info": "first", "widget": {"$ref": "Win/Ok"}},
      {"key": "ok", "info": "last", "widget": {"$ref": "Win/Cancel"}},
      {"key": "gameObject", "info": "hidden", "widget": {"$ref": "Win/Ok"}},
      {"key": "transform", "widget": {"$ref": "Win/Ok"}}]}}, {"type": "UISet"}],
     "children": [{"name": "Ok"}, {"name": "Cancel"}]},
    {"name": "Empty", "components": [{"type": "UIBind"}, {"type": "UISet"}]},
    {"name": "Unbound", "components": [{"type": "UISet"}]}]})",
                                                                     "S", "S.scene"));
  // The two ways of reading differ on duplicates: GetWidget('ok') gives Ok, the first record,
  // while Bind leaves Cancel, the last. For the clashing keys the window's own object and
  // transform win, but their infos are still stored.
  game.Run(R"(
    local win = Engine.GameObject.Find('Win')
    local set = win:GetComponent('UISet')
    assert(set:GetWidget('ok') == Engine.GameObject.Find('Ok'), 'GetWidget answers the first')
    assert(set:GetInfo('ok') == 'first' and set:GetInfo('nope') == nil, 'GetInfo')
    local t = {}
    assert(set:Bind(t) == t, 'Bind returns its table')
    assert(t.ok == Engine.GameObject.Find('Cancel'), 'Bind leaves the last record')
    assert(t.gameObject == win and t.transform == win.transform, 'own object and transform')
    assert(t.__infos == nil, 'no infos without bindInfo')
    local u = set:Bind({}, true)
    assert(u.__infos.ok == 'last' and u.__infos.gameObject == 'hidden', 'infos by key')
    assert(u.__infos.transform == '', 'an empty info')
    local e = Engine.GameObject.Find('Empty'):GetComponent('UISet'):Bind({}, true)
    assert(type(e.__infos) == 'table' and next(e.__infos) == nil, 'an empty infos table')
    local unbound = Engine.GameObject.Find('Unbound'):GetComponent('UISet')
    assert(unbound:GetWidget('ok') == nil and unbound:GetInfo('ok') == nil, 'no UIBind')
    assert(unbound:Bind({}).gameObject.name == 'Unbound', 'no UIBind still binds the object')
    assert(set:Bind(nil) == nil, 'nil passes through')
  )");
  // The count is taken again after a hundred more binds into fresh tables; an equal number shows
  // that Bind keeps no reference to the tables it fills.
  const size_t held = game.Env().HeldReferenceCount();
  game.Run(
      "for i = 1, 100 do Engine.GameObject.Find('Win'):GetComponent('UISet'):Bind({}, true) end");
  game.Env().Tick();
  EXPECT_EQ(game.Env().HeldReferenceCount(), held);
}

}  // namespace
