// The platform manager's activity calls through a real in-process JVM running a test activity
// compiled by the build.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "bindings/Bindings.h"
#include "core/Logger.h"
#include "engine/android/JavaActivity.h"
#include "engine/android/jvm/JvmActivity.h"
#include "engine/console/Console.h"
#include "engine/player/Application.h"
#include "engine/player/ObjectMessages.h"
#include "lua/LuaState.h"
#include "platform/PlatformManager.h"
#include "support/ConsoleLines.h"
#include "support/TestPlayer.h"

namespace {

// Gives each test its own Lua state, with the platform manager in the global P, and a new Java
// activity. The platform and activity are set before the script first reads Instance. TearDown
// drops the activity and any queued messages, since both are held statically and would otherwise
// reach the next test.
class JavaBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Orvo::Logger::LogLevel = 1;
    orvo::bindings::Install();
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    engine::AndroidPlayer::SetCurrentActivity(
        std::make_shared<engine::JvmActivity>(ORVO_TEST_ACTIVITY_JAR, "TestActivity"));
    state = std::make_unique<orvo::lua::LuaState>();
    state->DoString("P = Orvo.PlatformManager.Instance", "setup");
  }
  void TearDown() override {
    Orvo::Logger::LogLevel = 0;
    engine::AndroidPlayer::SetCurrentActivity(nullptr);
    engine::ObjectMessages::Clear();
  }
  std::string Eval(const std::string& expression) {
    // Going through tostring lets one string comparison cover every result type: a nil arrives as
    // "nil" and a boolean as "true" or "false".
    state->DoString("result = tostring(" + expression + ")", "eval");
    return state->Globals().GetString("result").value_or("");
  }
  std::vector<std::string> Lines() const { return orvo::test::UnstampedLines(console); }

  engine::ConsoleCapture console;
  orvo::test::TestPlayer player;
  std::unique_ptr<orvo::lua::LuaState> state;
};

TEST_F(JavaBridgeTest, CallsReachJavaMethodsByNameWithOneString) {
  EXPECT_EQ(Eval("P:CallFunc('remember', 'héllo 🎮 ')"), "true");
  // The result joins the text kept by the first call to this call's argument, so it checks
  // non-ASCII text in both directions and state held between calls.
  EXPECT_EQ(Eval("P:CallFuncString('recall', '世界')"), "héllo 🎮 世界");
  EXPECT_EQ(Eval("P:CallFuncString('nothing', '')"), "nil");
  EXPECT_EQ(Eval("P:CallFuncBool('isEmpty', '')"), "true");
  EXPECT_EQ(Eval("P:CallFuncBool('isEmpty', 'x')"), "false");
  // Java stores the emoji as two UTF-16 units; 3 rather than 4 shows that they arrive as one valid
  // pair.
  EXPECT_EQ(Eval("P:CallFuncInt('codePoints', 'a🎮世')"), "3");
  // The doubled backslashes leave the escapes to Lua. The bytes are a, a stray 255, the first two
  // bytes of an unfinished three-byte sequence, and b: 1 + 1 + 2 + 1 = 5.
  EXPECT_EQ(Eval("P:CallFuncInt('codePoints', 'a\\255\\226\\130b')"), "5")
      << "each malformed byte becomes one replacement character";
  EXPECT_TRUE(console.Errors().empty());
}

// The failure value follows the form of the call: false, -1 or nil. In the last case recall exists
// but returns a string, so the lookup for a boolean result, the Z in the signature, finds no
// method.
TEST_F(JavaBridgeTest, JavaErrorsGiveTheFailureValueAndLogOnlyTheirMessage) {
  const struct {
    const char* call;
    const char* result;
    const char* line;
  } cases[] = {
      {"P:CallFunc('fail', 'the payment')", "false",
       "java.lang.IllegalStateException: refused the payment"},
      {"P:CallFuncInt('failInt', '')", "-1", "java.lang.ArithmeticException"},
      {"P:CallFuncString('absent', '')", "nil", "java.lang.NoSuchMethodError: absent"},
      {"P:CallFuncBool('recall', '')", "false",
       "java.lang.NoSuchMethodError: LTestActivity;.recall(Ljava/lang/String;)Z"},
  };
  for (const auto& c : cases) {
    console.Clear();
    EXPECT_EQ(Eval(c.call), c.result) << c.call;
    // Comparing the whole list also proves that nothing else, such as a stack trace, was logged.
    EXPECT_EQ(Lines(), std::vector<std::string>{c.line}) << c.call;
    EXPECT_TRUE(console.Errors().empty());
  }
  // JNI allows hardly any calls while an exception is pending, so a good answer here shows that
  // the earlier ones were cleared.
  EXPECT_EQ(Eval("P:CallFuncString('recall', '!')"), "!") << "the activity still answers";
}

TEST_F(JavaBridgeTest, MessagesFromAJavaThreadArriveOnTheMainThread) {
  state->DoString(R"(
    got = {}
    P:Bind({ onCallback = function(self, text) got[#got + 1] = text end })
    P:CallFunc('ping', 'one')
  )",
                  "bind");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The reply starts on a Java thread and is delivered while frames run, so the loop both sleeps
  // and steps the player. The deadline turns a lost message into a failed check instead of a hang.
  while (Eval("got[1]") == "nil" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    player.Frames(1);
  }
  EXPECT_EQ(Eval("got[1]"), "pong one");
  EXPECT_TRUE(console.Contains("BridgeCallBack:pong one"));
}

TEST_F(JavaBridgeTest, TheActivityAnswersPermissions) {
  state->DoString(R"(
    local mic, camera = 'android.permission.RECORD_AUDIO', 'android.permission.CAMERA'
    answers = tostring(P:HasPermission(mic))
    P:RequestPermission(mic)
    P:RequestPermission(camera)
    answers = answers .. ' ' .. tostring(P:HasPermission(mic)) .. ' ' .. tostring(P:HasPermission(camera))
  )",
                  "permissions");
  // In order: the microphone before the request, the microphone after it, and the camera, whose
  // request the test activity refuses.
  EXPECT_EQ(state->Globals().GetString("answers"), "false true false");
}

TEST(JavaVm, AMissingJarAnotherClassPathOrAMissingClassIsAClearError) {
  EXPECT_THROW(engine::JvmActivity("/nowhere/other.jar", "TestActivity"), std::runtime_error);
  // A process can hold one JVM, whose class path is fixed at its creation. Making this activity
  // first ensures that one is running, even when the test runs alone.
  engine::JvmActivity first(ORVO_TEST_ACTIVITY_JAR, "TestActivity");
  const orvo::test::TempDir dir;
  // The file has to exist, or the constructor could fail for a missing jar, as above, instead of
  // for the different class path.
  const auto other = dir.Write("other.jar", "not really a jar");
  try {
    engine::JvmActivity(other.string(), "TestActivity");
    ADD_FAILURE() << "made";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("already runs with the class path"), std::string::npos)
        << e.what();
  }
  try {
    // The same jar as the running JVM gets past the class path check, leaving the class lookup to
    // fail.
    engine::JvmActivity(ORVO_TEST_ACTIVITY_JAR, "NoSuchActivity");
    ADD_FAILURE() << "made";
  } catch (const engine::JavaCallError& e) {
    EXPECT_NE(std::string(e.what()).find("NoSuchActivity"), std::string::npos) << e.what();
  }
}

}  // namespace
