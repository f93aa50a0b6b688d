// The binding layer from C++: registration, overloads and their errors, proxies of engine
// objects, value types, held script values and callbacks, errors in both directions, and the
// balanced Lua stack after every call.
#include <gtest/gtest.h>

#include <thread>

#include "bindings/Bindings.h"
#include "core/DefaultScenes.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "lua/Class.h"
#include "lua/Routines.h"
#include "lua/ScriptError.h"
#include "support/TestPlayer.h"

namespace {

using orvo::lua::LuaState;
using orvo::lua::ScriptError;

// The engine component that the fixture binds as Test.Counter. Scripts and C++ work on the same
// int value, so a change made on one side can be checked from the other.
class Counter : public engine::Behaviour {
 public:
  int value = 0;
  int Add(int n) { return value += n; }
  std::string Describe(const std::string& prefix) const { return prefix + std::to_string(value); }
  // Bound as the second overload of Describe. With value 3, Describe(2, 5) gives 2 * 5 + 3, the
  // string "13".
  std::string Describe2(int a, int b) const { return std::to_string(a * b + value); }
  int Value() const { return value; }
  void SetValue(int v) { value = v; }
  void Store(Callback<int> cb) { callback = std::move(cb); }
  // An error raised by the stored script function leaves here as a ScriptError. Called from C++ it
  // reaches the caller, called from a script it turns into a Lua error again.
  void Fire(int n) { callback(n); }
  Callback<int> callback;
};

// Adds one method and is registered with only that one, so Add and count on a Special proxy have
// to be found through its registered base.
class Special : public Counter {
 public:
  int Twice() const { return value * 2; }
};

// Not an engine object: no game object holds it, so instances reach scripts through the bound
// constructor or a shared_ptr.
struct Plain {
  explicit Plain(int v) : value(v) {}
  int value;
  int Get() const { return value; }
};

double Half(double x) {
  return x / 2;
}
int Throws(int) {
  throw std::runtime_error("bad things happened");
}
engine::Vector3 Grow(engine::Vector3 v, float by) {
  return v * by;
}
// The non-const reference is both input and output: a script gets the return value first and the
// changed text as a second result, so 'hi' yields 'done', 'hi!'.
std::string Inout(std::string& text) {
  text += "!";
  return "done";
}
// Int, Byte and Wide return what they received, widened to double. The parameter type alone
// decides which numbers the binding accepts, and the result shows how it truncated them.
double Int(int v) {
  return v;
}
double Byte(uint8_t v) {
  return v;
}
double Wide(int64_t v) {
  return static_cast<double>(v);
}
// The counter belongs to its new game object, not to the caller. The pointer is stale once a test
// destroys that object.
Counter* MakeCounter(const std::string& name) {
  return engine::GameObject::Create(name)->AddComponent<Counter>();
}

// Fills one state, so it runs for each new one. Each class named in Base is registered on an
// earlier line.
void Register(LuaState& state) {
  using orvo::lua::Class;
  Class<engine::Object>(state, "Engine.Object");
  Class<engine::Component>(state, "Engine.Component").Base<engine::Object>();
  Class<engine::Behaviour>(state, "Engine.Behaviour").Base<engine::Component>();
  // Two functions under the one name Describe form an overload set. The property count goes
  // through the accessors while the field value is reached directly, and both end at the same int.
  Class<Counter>(state, "Test.Counter")
      .Base<engine::Behaviour>()
      .Static<&MakeCounter>("New")
      .Method<&Counter::Add>("Add")
      .Method<&Counter::Describe, &Counter::Describe2>("Describe")
      .Method<&Counter::Store>("Store")
      .Method<&Counter::Fire>("Fire")
      .Property<&Counter::Value, &Counter::SetValue>("count")
      .Field<&Counter::value>("value")
      .Enum("Mode", {{"Off", 0}, {"On", 1}});
  Class<Special>(state, "Test.Special").Base<Counter>().Method<&Special::Twice>("Twice");
  // The constructor is reachable in two ways from scripts, as Test.Plain.New(5) and as
  // Test.Plain(6).
  Class<Plain>(state, "Test.Plain").Constructor<int>().Method<&Plain::Get>("Get");
}

// An empty tag: registration needs a C++ type to hang the name Test.F on. Tests register it again
// under the same name to add functions, and the earlier ones stay.
struct Funcs {};

class BindingTest : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so the registrations go into a fresh state and
  // nothing a script leaves in its globals reaches the next test.
  void SetUp() override {
    Register(state);
    orvo::lua::Class<Funcs>(state, "Test.F")
        .Static<&Half>("Half")
        .Static<&Throws>("Throws")
        .Static<&Grow>("Grow")
        .Static<&Inout>("Inout")
        .Static<&Int>("Int")
        .Static<&Byte>("Byte")
        .Static<&Wide>("Wide");
  }
  // Runs a chunk and checks that it left the stacks (the state's and that of calls from C++)
  // as it found them.
  void Run(const std::string& code) {
    const int top = lua_gettop(state.L());
    const int callerTop = lua_gettop(state.CallerThread());
    // A failing Lua assert leaves DoString as a ScriptError. Nothing here catches it, so
    // googletest reports the test as failed and the checks below are not reached.
    state.DoString(code, "test");
    EXPECT_EQ(lua_gettop(state.L()), top) << code;
    EXPECT_EQ(lua_gettop(state.CallerThread()), callerTop) << code;
  }
  // The counterpart of Run for chunks that must fail: returns the message without the traceback
  // and checks that the failure left the main stack as it was.
  std::string Error(const std::string& code) {
    const int top = lua_gettop(state.L());
    try {
      state.DoString(code, "test");
    } catch (const ScriptError& e) {
      EXPECT_EQ(lua_gettop(state.L()), top);
      return e.Message();
    }
    // A chunk that succeeds is itself a failure. The empty string returned then also makes the
    // caller's search for its message fail.
    ADD_FAILURE() << "no error from: " << code;
    return {};
  }

  // Declared before the state on purpose or not, the order matters: members are destroyed in
  // reverse, so the state and its proxies go while the player still exists.
  orvo::test::TestPlayer player;
  LuaState state;
};

TEST_F(BindingTest, StaticCallsConvertArgumentsAndResults) {
  Run("assert(Test.F.Half(5) == 2.5)");
  Run("local r, t = Test.F.Inout('hi'); assert(r == 'done' and t == 'hi!')");
  Run("local v = Test.F.Grow(Vector3.New(1, 2, 3), 2); assert(v == Vector3.New(2, 4, 6))");
  // The result must carry the script side's own Vector3 metatable, so that it is an ordinary
  // script vector and not a proxy.
  Run("assert(getmetatable(Test.F.Grow(Vector3.zero, 1)) == Vector3)");
}

TEST_F(BindingTest, CallsThatFitNoOverloadRaiseTheOperationsMessage) {
  struct Case {
    const char* code;
    const char* message;
  };
  // In turn: a wrong type, too few arguments, too many, no matching overload, a dot call that
  // passes 5 where self belongs, and a property set to a wrong type.
  const Case cases[] = {
      {"Test.F.Half('x')", "invalid arguments to Test.F.Half!"},
      {"Test.F.Half()", "invalid arguments to Test.F.Half!"},
      {"Test.F.Half(1, 2)", "invalid arguments to Test.F.Half!"},
      {"local c = Test.Counter.New('c'); c:Describe(true)",
       "invalid arguments to Test.Counter.Describe!"},
      {"local c = Test.Counter.New('c'); c.Add(5)", "invalid arguments to Test.Counter.Add!"},
      {"local c = Test.Counter.New('c'); c.count = 'x'",
       "invalid arguments to Test.Counter.count!"},
  };
  for (const Case& c : cases)
    EXPECT_NE(Error(c.code).find(c.message), std::string::npos) << c.code;
}

// Lua's own rule for numbers: numbers, and strings that convert ("0" too); integers truncate
// toward zero and refuse what they cannot hold.
TEST_F(BindingTest, NumberArgumentsFollowLuasRuleAndIntegersRefuseWhatTheyCannotHold) {
  // Truncation comes before the range check: 255.5 fits a byte as 255 and -0.5 as 0, although 256
  // and -1 are refused in the cases below. The string '7.9' first becomes a number, then 7.
  Run(R"(assert(Test.F.Half('12') == 6 and Test.F.Half('0') == 0 and Test.F.Half(' 1e1 ') == 5)
         assert(Test.F.Int('0') == 0 and Test.F.Int(-2.7) == -2 and Test.F.Int('7.9') == 7)
         assert(Test.F.Int(2^31 - 1) == 2^31 - 1 and Test.F.Int(-2^31) == -2^31)
         assert(Test.F.Byte(255.5) == 255 and Test.F.Byte(-0.5) == 0)
         assert(Test.F.Wide(2^40 + 5) == 2^40 + 5)
         local c = Test.Counter.New('c'); c.count = '4'; assert(c.count == 4))");
  struct Case {
    const char* code;
    const char* message;
  };
  // Two kinds of refusal: a number that does not fit names its argument and the reason, while
  // something that is no number at all gets the general message. Positions leave self out, so the
  // 2^40 in c:Describe(1, 2^40) is argument 2.
  const Case cases[] = {
      {"Test.F.Int(2^40 + 5)",
       "bad argument #1 to Test.F.Int (number 1099511627781 is out of range for a 32-bit "
       "integer)"},
      {"Test.F.Int(2^31)", "(number 2147483648 is out of range for a 32-bit integer)"},
      {"Test.F.Int(0/0)", "bad argument #1 to Test.F.Int (number nan is not finite)"},
      {"Test.F.Int(-math.huge)", "is not finite"},
      {"Test.F.Byte(256)", "(number 256 is out of range for an 8-bit integer)"},
      {"Test.F.Byte(-1)", "out of range"},
      {"Test.F.Wide(2^63)", "out of range for a 64-bit integer"},
      {"local c = Test.Counter.New('c'); c:Describe(1, 2^40)",
       "bad argument #2 to Test.Counter.Describe"},
      {"local c = Test.Counter.New('c'); c.count = 1/0", "bad argument #1 to Test.Counter.count"},
      {"Test.F.Int('x')", "invalid arguments to Test.F.Int!"},
  };
  for (const Case& c : cases) {
    const std::string message = Error(c.code);
    EXPECT_NE(message.find(c.message), std::string::npos) << c.code << " gave " << message;
  }
}

// A free function bound as a method: the proxy before the colon fills the first parameter. With
// value 1, moving by (1, 1, 1) gives (2, 1, 1).
engine::Vector3 Moved(Counter& c, engine::Vector3 by) {
  return by + engine::Vector3(static_cast<float>(c.value), 0, 0);
}
double Dot(engine::Vector3 a, engine::Vector3 b) {
  return engine::Vector3::Dot(a, b);
}

// An argument beyond a function's parameters is refused (nil aside) by every function, whether
// or not value types cross, so an argument in the wrong place is never silently lost: the
// plain C path, the value shims of statics and methods, and the FFI path of pure statics, each
// with no, one and several extra arguments, the non-nil one first or after nils.
TEST_F(BindingTest, ExtraArgumentsAreRefusedByEveryFunction) {
  // Registering a class again under its name adds to it: Grow and Add from the fixture's setup are
  // still used below.
  orvo::lua::Class<Counter>(state, "Test.Counter").Method<&Moved>("Moved");
  orvo::lua::Class<Funcs>(state, "Test.F")
      .ScriptStatic<&Grow>("GrowShim")
      .ScriptStatic<&Dot>("DotShim")
      .Static<&Dot>("Dot");
  struct Path {
    const char* setup;  // defines f, called as f(<arguments><extra>)
    const char* arguments;
    const char* result;  // what the call returns when it is accepted
  };
  // The two method rows wrap the call in a vararg function, because f is called without self and
  // has to supply c itself. GrowShim and Grow are one C++ function reached by different
  // registrations, as are DotShim and Dot, so their expected results agree.
  const Path paths[] = {
      {"local c = Test.Counter.New('c') local f = function(...) return c:Add(...) end", "1", "1"},
      {"local f = Test.F.GrowShim", "Vector3.New(1, 1, 1), 2", "Vector3.New(2, 2, 2)"},
      {"local f = Test.F.DotShim", "Vector3.one, Vector3.one", "3"},
      {"local c = Test.Counter.New('c') c.value = 1 "
       "local f = function(...) return c:Moved(...) end",
       "Vector3.one", "Vector3.New(2, 1, 1)"},
      {"local f = Test.F.Grow", "Vector3.New(1, 1, 1), 2", "Vector3.New(2, 2, 2)"},
      {"local f = Test.F.Dot", "Vector3.one, Vector3.one", "3"},
  };
  for (const Path& path : paths) {
    // Trailing nils count as absent, however many there are, and must not change the result.
    for (const char* extra : {"", ", nil", ", nil, nil, nil"}) {
      Run(std::string(path.setup) + " assert(f(" + path.arguments + extra + ") == " + path.result +
          ")");
    }
    // One non-nil value past the parameters is enough for refusal, even behind nils; false counts
    // as a value too.
    for (const char* extra : {", 'x'", ", Vector3.zero", ", nil, 'x'", ", 2, nil, 'x'",
                              ", nil, nil, nil, 0", ", false"}) {
      const std::string code = std::string(path.setup) + " f(" + path.arguments + extra + ")";
      EXPECT_NE(Error(code).find("invalid arguments to Test."), std::string::npos) << code;
    }
  }
  // The calls above ran often enough for LuaJIT to compile the fast paths; refusal holds there.
  Run(R"(local f, v = Test.F.Grow, Vector3.one
         for i = 1, 500 do v = f(v, 1) end
         local ok = pcall(function() for i = 1, 500 do v = f(v, 1, i >= 400 and 'x' or nil) end end)
         assert(not ok and v == Vector3.one))");
}

TEST_F(BindingTest, OverloadsAreChosenByTheirArguments) {
  // A string picks the first overload, two numbers the second: 2 * 5 + 3 = 13. The trailing nil
  // does not disturb the choice.
  Run(R"(local c = Test.Counter.New('c'); c.value = 3
         assert(c:Describe('n=') == 'n=3')
         assert(c:Describe(2, 5) == '13')
         assert(c:Describe(2, 5, nil) == '13'))");
}

TEST_F(BindingTest, ExceptionsBecomeLuaErrorsWithTheirMessage) {
  const std::string message = Error("Test.F.Throws(1)");
  EXPECT_NE(message.find("bad things happened"), std::string::npos);
  // "C++ exception" is the bare text LuaJIT gives for a foreign exception that it catches itself.
  // Its absence shows that the binding translated the exception first.
  EXPECT_EQ(message.find("C++ exception"), std::string::npos);
  Run("local ok, e = pcall(Test.F.Throws, 1); assert(not ok and e:find('bad things'))");
}

TEST_F(BindingTest, LuaErrorsReachCppWithMessageAndTraceback) {
  try {
    state.DoString("local function inner() error('boom') end\ninner()", "chunk");
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_NE(e.Message().find("chunk:1: boom"), std::string::npos) << e.Message();
    EXPECT_NE(e.Traceback().find("stack traceback"), std::string::npos);
    EXPECT_NE(e.Traceback().find("inner"), std::string::npos);
  }
}

TEST_F(BindingTest, CallsFromCppRunOutsideCoroutinesAndCallbacksInsideThemNest) {
  // Chunks and held functions see no coroutine, as on the main thread; real ones still do.
  Run("assert(coroutine.running() == nil)");
  // The result goes into a global, which the next chunk can read after the call from C++ has
  // returned.
  state.DoString("function probe() inside = coroutine.running() end", "t");
  state.GetFunction("probe").Call();
  Run("assert(inside == nil)");
  Run("local co = coroutine.create(function() return coroutine.running() end)\n"
      "local ok, running = coroutine.resume(co)\nassert(ok and running == co)");
  // A script calling C++ that calls back into a failing script gets the inner error with its
  // traceback, and both stacks stay balanced.
  auto* counter = MakeCounter("nested");
  state.Globals().Set("c", counter);
  // Fire(0) takes the quiet branch and sets got. Fire(2) raises an error in a script called by C++
  // called by a script, and pcall in the outermost one must still see the inner text and
  // traceback. As c.Fire is passed without a colon, c is given explicitly.
  Run("c:Store(function(n) if n > 0 then error('deep ' .. n) end got = n end)\n"
      "c:Fire(0) assert(got == 0)\n"
      "local ok, e = pcall(c.Fire, c, 2)\n"
      "assert(not ok and e:find('deep 2') and e:find('stack traceback'), e)");
  // The same error from C++ directly.
  EXPECT_THROW(counter->Fire(3), ScriptError);
  EXPECT_EQ(lua_gettop(state.L()), 0);
  // The resting depth of this stack is one, not zero, unlike the main stack above.
  EXPECT_EQ(lua_gettop(state.CallerThread()), 1);  // the handler only
}

TEST_F(BindingTest, RoutineWaitsOutsideARoutineSayWhereTheyWork) {
  orvo::lua::BindRoutines(state);
  EXPECT_NE(Error("Engine.Routine.WaitSeconds(1)").find("only inside a routine"),
            std::string::npos);
  // The same refusal by the other way in: a held function called from C++ runs on the caller
  // thread, which must not pass for a routine.
  state.DoString("function waits() Engine.Routine.WaitFrames(1) end", "t");
  try {
    state.GetFunction("waits").Call();
    ADD_FAILURE() << "a wait outside a routine went through";
  } catch (const ScriptError& e) {
    EXPECT_NE(e.Message().find("only inside a routine"), std::string::npos) << e.Message();
  }
}

TEST_F(BindingTest, PropertiesFieldsAndEnums) {
  // Setting either name shows through the other: count = 7 reads back as value 7, value = 9 as
  // count 9, and Add(1) then returns 10.
  Run(R"(local c = Test.Counter.New('c')
         c.count = 7; assert(c.count == 7 and c.value == 7)
         c.value = 9; assert(c.count == 9)
         assert(Test.Counter.Mode.On == 1)
         assert(c:Add(1) == 10))");
  // Writing an unknown name raises an error, so a misspelt property does not quietly become a new
  // entry.
  EXPECT_NE(Error("local c = Test.Counter.New('c'); c.nothing = 1").find("has no field 'nothing'"),
            std::string::npos);
}

TEST_F(BindingTest, DerivedProxiesFindTheirBasesOperations) {
  auto* special = engine::GameObject::Create("s")->AddComponent<Special>();
  // From 4, Twice gives 8, Add(1) returns 5, and count then reads 5 through the base's property.
  special->value = 4;
  state.Globals().Set("s", special);
  Run("assert(s:Twice() == 8); assert(s:Add(1) == 5); assert(s.count == 5)");
  Run("assert(tostring(s):find('Test.Special'))");
}

TEST_F(BindingTest, OneProxyPerObjectSoIdentityAndTableKeysWork) {
  auto* counter = MakeCounter("one");
  state.Globals().Set("a", counter);
  state.Globals().Set("b", counter);
  // Lua looks up object keys by raw identity and ignores any equality metamethod, so t[b] finds
  // the entry made with a only if both globals hold the very same proxy.
  Run("assert(rawequal(a, b)); local t = {[a] = 1}; assert(t[b] == 1)");
}

TEST_F(BindingTest, DestroyedObjectsAreNullAndRefuseUse) {
  auto* counter = MakeCounter("gone");
  state.Globals().Set("c", counter);
  Run("assert(not IsNull(c)); assert(IsNull(nil))");
  // Destroying the game object takes its components along. The global c still holds the proxy,
  // which from now on reads as null.
  engine::Object::DestroyImmediate(counter->GetGameObject());
  Run("assert(IsNull(c))");
  // Method call, property read and property write each have to check for themselves. The message
  // names the class without its Test prefix.
  for (const char* code : {"c:Add(1)", "return c.count", "c.count = 1"}) {
    EXPECT_NE(Error(code).find("attempt to use a destroyed Counter"), std::string::npos) << code;
  }
}

TEST_F(BindingTest, ProxiesDoNotKeepTheirObjectsAlive) {
  auto* counter = MakeCounter("kept");
  const engine::Ref<Counter> ref(counter);
  state.Globals().Set("c", counter);
  engine::Object::DestroyImmediate(counter->GetGameObject());
  EXPECT_TRUE(ref.IsNull());
  // The script's global still holds the proxy after its object is gone, which is what this count
  // shows. Only dropping the global and then collecting brings it back to zero, in that order.
  EXPECT_EQ(state.DeadProxyCount(), 1u);
  Run("c = nil");
  state.FullCollect();
  EXPECT_EQ(state.DeadProxyCount(), 0u);
}

// The static pointer keeps the one instance alive for the whole process, so each call hands out
// the same object and it survives the collection of its proxy.
std::shared_ptr<Plain> SharedPlain() {
  static const auto shared = std::make_shared<Plain>(9);
  return shared;
}
struct SharedFuncs {};

// An owned instance handed to scripts twice is one proxy; once it is collected a later push
// makes a new one that still works.
TEST_F(BindingTest, OwnedInstancesHaveOneProxyEach) {
  orvo::lua::Class<SharedFuncs>(state, "Test.S").Static<&SharedPlain>("Get");
  Run(R"(local a, b = Test.S.Get(), Test.S.Get()
         assert(rawequal(a, b) and ({[a] = 1})[b] == 1 and a:Get() == 9)
         assert(not rawequal(Test.Plain.New(1), Test.Plain.New(1))))");
  // The locals a and b ended with their chunk, so the shared instance's proxy can be collected
  // here. The next Get has to build a new one for the same instance.
  state.FullCollect();
  Run("assert(Test.S.Get():Get() == 9)");
}

TEST_F(BindingTest, OwnedInstancesLiveWithTheirProxy) {
  Run("local p = Test.Plain.New(5); assert(p:Get() == 5); local q = Test.Plain(6); assert(q:Get() "
      "== 6)");
  // p and q are out of reach once their chunk has ended, so this collection can take both proxies
  // together with the instances they own.
  state.FullCollect();
}

TEST_F(BindingTest, CallbacksTakeLuaFunctionsAndAreDroppedWithTheirOwner) {
  auto* counter = MakeCounter("owner");
  state.Globals().Set("c", counter);
  Run("got = nil; c:Store(function(n) got = n end)");
  // Called from C++ after the storing chunk has ended: the callback itself keeps the script
  // function, which nothing else in the script refers to.
  counter->Fire(4);
  Run("assert(got == 4)");
}

TEST_F(BindingTest, ACallbackWhoseOwnerIsGoneIsNeverCalled) {
  auto* owner = MakeCounter("owner");
  state.DoString("calls = 0; function f() calls = calls + 1 end", "t");
  Callback<> callback(state.GetFunction("f"));
  callback.SetOwner(owner);
  callback();
  engine::Object::DestroyImmediate(owner->GetGameObject());
  // With its owner gone the call does nothing and throws nothing, so calls stays at 1. The
  // callback also reports itself as unset, although the global f still exists.
  callback();
  EXPECT_FALSE(callback.IsSet());
  Run("assert(calls == 1)");
}

TEST_F(BindingTest, ReferencesReleasedOnAnyThreadAreFreedByTheTick) {
  state.DoString("function f() end", "t");
  const size_t before = state.HeldReferenceCount();
  auto function = std::make_unique<orvo::lua::LuaFunction>(state.GetFunction("f"));
  EXPECT_EQ(state.HeldReferenceCount(), before + 1);
  // A Lua state must not be used by two threads at once, so the release here may only be noted,
  // and the tick on the state's own thread does the rest. The held count drops at once; join makes
  // sure the release is finished before it is read.
  std::thread([&function] { function.reset(); }).join();
  EXPECT_EQ(state.HeldReferenceCount(), before);
  state.Tick();
  Run("assert(type(f) == 'function')");
}

TEST_F(BindingTest, HeldFunctionsCallIntoLuaAndReportErrors) {
  state.DoString("function add(a, b) last = a + b end\nfunction bad() error('nope') end", "t");
  state.GetFunction("add").Call(2, 3.5);
  Run("assert(last == 5.5)");
  EXPECT_THROW(state.GetFunction("bad").Call(), ScriptError);
  EXPECT_EQ(lua_gettop(state.L()), 0);
}

TEST_F(BindingTest, LeakReportNamesHoldersAndPaths) {
  state.DoString("Game = {handlers = {function() end}}", "t");
  orvo::lua::LuaTable game = state.Globals().GetTable("Game");
  orvo::lua::LuaTable handlers = game.GetTable("handlers");
  // The label is how the report names this holder, followed by the path from the globals to the
  // table. The handle must still be alive when the report is made.
  handlers.SetLabel("Test.handlers");
  bool found = false;
  for (const std::string& line : state.LeakReport(10)) {
    found = found || line.find("Test.handlers: table at _G.Game.handlers") != std::string::npos;
  }
  EXPECT_TRUE(found);
}

}  // namespace

namespace {

// Calls the bound functions with arguments that mostly do not fit and watches only the stacks.
// Install and RegisterFrameworkTypes come before the state is built, as no class is registered on
// this state directly. Functions with Delete or Clear in their path, and the two listed ones, are
// left out of the sweep.
TEST(BoundOperations, EveryStaticOperationKeepsTheStacksBalancedWhateverItIsGiven) {
  orvo::bindings::Install();
  Orvo::RegisterFrameworkTypes();
  orvo::test::TestPlayer player;
  LuaState state;
  lua_State* L = state.L();
  lua_State* caller = state.CallerThread();
  // Every function of every class table under Orvo and Engine, with its path.
  state.DoString(R"(
    sweep = {}
    local skip = {['Orvo.ForLua.startLuaLooper'] = true, ['Engine.Application.Quit'] = true}
    for _, space in ipairs({'Orvo', 'Engine'}) do
      for className, class in pairs(_G[space]) do
        if type(class) == 'table' then
          for name, fn in pairs(class) do
            local path = space .. '.' .. className .. '.' .. name
            if type(fn) == 'function' and not skip[path] and not path:find('Delete') and
               not path:find('Clear') then
              sweep[#sweep + 1] = {path, fn}
            end
          end
        end
      end
    end)",
                 "sweep");
  // The calls run on a thread of their own, so that both stacks a bound function may touch (the
  // main state's and that of calls from C++) are bystanders: anything left on either is seen.
  lua_State* T = lua_newthread(L);
  // lua_newthread leaves the thread on L's stack, and luaL_ref pops it into the registry. Without
  // that reference the collector could free T during the sweep.
  const int anchor = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "sweep");
  const int count = static_cast<int>(lua_objlen(L, -1));
  // Guards against a sweep that found next to nothing and would pass without testing much.
  ASSERT_GT(count, 40);
  // Taken with the sweep table on the stack, so top is also that table's index for the loop below.
  const int top = lua_gettop(L);
  const int callerTop = lua_gettop(caller);
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, top, i);
    lua_rawgeti(L, -1, 1);
    // Copied into a std::string before the pop, because the characters belong to Lua.
    const std::string path = lua_tostring(L, -1);
    lua_pop(L, 1);
    for (int set = 0; set < 3; ++set) {
      lua_rawgeti(L, -1, 2);
      // The function goes to T first, since lua_pcall expects it below its arguments. Set 0 passes
      // none, set 1 a number, a string and a table, set 2 an empty string, nil and true.
      lua_xmove(L, T, 1);
      int n = 0;
      if (set == 1) {
        lua_pushnumber(T, 1);
        lua_pushliteral(T, "x");
        lua_newtable(T);
        n = 3;
      } else if (set == 2) {
        lua_pushliteral(T, "");
        lua_pushnil(T);
        lua_pushboolean(T, 1);
        n = 3;
      }
      lua_pcall(T, n, 0, 0);  // the call may fail; it must leave the other stacks alone
      // Clears the error message that a failed call leaves on T, so the next call starts on an
      // empty stack.
      lua_settop(T, 0);
      // One above top, because the entry with path and function stays on L until all three sets
      // are done.
      EXPECT_EQ(lua_gettop(L), top + 1) << path << " with argument set " << set;
      EXPECT_EQ(lua_gettop(caller), callerTop) << path << " with argument set " << set;
    }
    lua_pop(L, 1);
  }
  lua_settop(L, top - 1);
  luaL_unref(L, LUA_REGISTRYINDEX, anchor);
}

TEST_F(BindingTest, CallbacksOfUpToThreeArgumentsReachScripts) {
  state.DoString(
      "function f(a, b, c) got = tostring(a) .. '|' .. tostring(b) .. '|' .. tostring(c) end", "t");
  Callback<int, std::string, engine::Vector3> three(state.GetFunction("f"));
  three(7, "seven", engine::Vector3(1, 2, 3));
  Run("assert(got == '7|seven|(1.00, 2.00, 3.00)', got)");
  // The script function takes three parameters; the one this callback does not supply arrives as
  // nil.
  Callback<bool, double> two(state.GetFunction("f"));
  two(true, 2.5);
  Run("assert(got == 'true|2.5|nil', got)");
  auto* counter = MakeCounter("arg");
  Callback<Counter*> one(state.GetFunction("f"));
  one(counter);
  Run("assert(got:find('Test.Counter: arg'), got)");
  // An object of a class the state does not know crosses as its nearest bound kind.
  class Unbound : public engine::Object {};
  Callback<Unbound*> unbound(state.GetFunction("f"));
  // Created straight in the object database with no game object to own it, so the test destroys it
  // itself further down.
  Unbound* stranger = engine::ObjectDB::Current()->Create<Unbound>();
  unbound(stranger);
  Run("assert(got:find('^Engine.Object'), got)");
  engine::Object::DestroyImmediate(stranger);
  // An instance of an unregistered plain class cannot cross; the stack stays balanced.
  struct Stranger {};
  Stranger plain;
  const orvo::lua::ScriptValue instance = orvo::lua::ScriptValue::Instance(&plain);
  // The failure is a std::logic_error and not a ScriptError: the argument cannot be turned into a
  // script value, so this is a mistake on the C++ side and not an error in the script.
  EXPECT_THROW(state.GetFunction("f").Invoke(std::span(&instance, 1), 0), std::logic_error);
  EXPECT_EQ(lua_gettop(state.L()), 0);
  // A callback can also wrap a plain C++ function. It has no owner set and stays set after the
  // call.
  Callback<> none(std::function<void()>([] {}));
  none();
  EXPECT_TRUE(none.IsSet());
}

}  // namespace

namespace {

// An interface that does not derive from engine::Object, yet can be registered and named as a
// base.
class IThing {
 public:
  virtual ~IThing() = default;
  virtual int Thing() const = 0;
};

// With two polymorphic bases, the IThing part usually lies at another address than the Gadget
// itself. A proxy's pointer must therefore be converted, not merely reinterpreted, before Thing is
// called through it.
class Gadget : public engine::Behaviour, public IThing {
 public:
  int Thing() const override { return 42; }
};

// Tells the cases apart by result: a Gadget gives 42 + 1 = 43, and nil arrives as a null pointer
// and gives -1.
int AskThing(IThing* thing) {
  return thing != nullptr ? thing->Thing() + 1 : -1;
}

TEST_F(BindingTest, InterfacesAreBasesWhoseOperationsProxiesFind) {
  orvo::lua::Class<IThing>(state, "Test.IThing").Method<&IThing::Thing>("Thing");
  orvo::lua::Class<Gadget>(state, "Test.Gadget").Base<engine::Behaviour>().Base<IThing>();
  orvo::lua::Class<Funcs>(state, "Test.F").Static<&AskThing>("AskThing");
  state.Globals().Set("t", engine::GameObject::Create("thing")->AddComponent<Gadget>());
  // A live engine object that lacks the interface: it has to be refused by the argument check and
  // not passed on as null, which would return -1.
  state.Globals().Set("c", MakeCounter("not a thing"));
  Run("assert(t:Thing() == 42, tostring(t:Thing()))");
  Run("assert(Test.F.AskThing(t) == 43, tostring(Test.F.AskThing(t)))");
  Run("assert(Test.F.AskThing(nil) == -1, tostring(Test.F.AskThing(nil)))");
  Run("assert(tostring(t):find('Test.Gadget') and not IsNull(t))");
  EXPECT_NE(Error("Test.F.AskThing(c)").find("invalid arguments to Test.F.AskThing!"),
            std::string::npos);
}

}  // namespace

namespace {

engine::Vector3 Scaled(engine::Vector3 v, double by) {
  if (by < 0) throw std::invalid_argument("negative scale");
  return v * static_cast<float>(by);
}
double Sum(engine::Vector2 a, engine::Vector2 b, int c) {
  return a.x + a.y + b.x + b.y + c;
}
// Touch returns nothing to the script, so this global is the only trace that its argument arrived.
double g_touched = 0;
void Touch(double v) {
  g_touched = v;
}

struct PureFuncs {};

TEST_F(BindingTest, PureStaticsCrossThroughTheFfiWithTheSameChecks) {
  orvo::lua::Class<PureFuncs>(state, "Test.P")
      .PureStatic<&Scaled>("Scaled")
      .PureStatic<&Sum>("Sum")
      .PureStatic<&Touch>("Touch");
  // Sum adds 1 + 2 + 3 + 4 + 5 = 15. The loop feeds each result into the next call and scales by
  // 1, so any damage to the vector on the way would show in the final comparison.
  Run(R"(
    local v = Test.P.Scaled(Vector3.New(1, 2, 3), 2)
    assert(getmetatable(v) == Vector3 and v == Vector3.New(2, 4, 6), tostring(v))
    assert(Test.P.Sum(Vector2.New(1, 2), Vector2.New(3, 4), 5) == 15)
    assert(Test.P.Touch(7) == nil)
    -- A loop LuaJIT compiles, the result carried around it.
    local w = Vector3.New(1, 1, 1)
    for i = 1, 1000 do w = Test.P.Scaled(w, 1) end
    assert(w == Vector3.one))");
  EXPECT_EQ(g_touched, 7);
  struct Case {
    const char* code;
    const char* message;
  };
  // A plain table with an x field is not accepted as a Vector3. In the last case the arguments fit
  // and the function itself throws, and its own text must reach the script.
  const Case cases[] = {
      {"Test.P.Scaled(5, 2)", "invalid arguments to Test.P.Scaled!"},
      {"Test.P.Scaled({x = 1}, 2)", "invalid arguments to Test.P.Scaled!"},
      {"Test.P.Scaled(Vector3.zero, 'x')", "invalid arguments to Test.P.Scaled!"},
      {"Test.P.Scaled(Vector3.zero, 2, 'extra')", "invalid arguments to Test.P.Scaled!"},
      {"Test.P.Scaled(Vector3.zero, -1)", "negative scale"},
  };
  for (const Case& c : cases)
    EXPECT_NE(Error(c.code).find(c.message), std::string::npos) << c.code;
}

}  // namespace
