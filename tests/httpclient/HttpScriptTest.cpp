// The network manager's HTTP operations as scripts call them, through the real binding layer,
// against the local server.
#include <gtest/gtest.h>

#include <string>

#include "bindings/Bindings.h"
#include "core/Logger.h"
#include "httpclient/LocalServer.h"
#include "lua/LuaState.h"
#include "net/NetworkManager.h"
#include "net/OVHttpClient.h"
#include "support/TestPlayer.h"

namespace {

// Scripts report into Lua globals that the tests read back from C++: results holds one line for
// each name passed to record, and finished counts the callbacks. The script state is built in
// SetUp, after the bindings are installed and with the server already up, since the setup script
// needs its address. Members are destroyed in reverse order, so the script state goes before the
// server and the player.
class HttpScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvo::bindings::Install();
    state = std::make_unique<orvo::lua::LuaState>();
    // The address is joined on outside the raw string and carries no trailing slash, so script
    // paths start with one. A callback with code 1 and text "hello, world" is stored as "1 hello,
    // world".
    state->DoString("base = '" + server.Url("") + "'\n" + R"(
      results, finished = {}, 0
      function record(name)
        return function(code, text)
          results[name] = code .. ' ' .. text
          finished = finished + 1
        end
      end
    )",
                    "setup");
  }
  // The setting is static and outlives the fixture, so a value set by one test's script would
  // otherwise carry over into the next.
  void TearDown() override { Orvo::OVHttpClient::StallTimeOut = 0; }

  // Counts callbacks, not names, so a callback that ran twice would count twice. Before the setup
  // script has set the counter it reads as 0.
  bool Finished(int count) {
    return orvo::test::FramesUntil(
        *player, [&] { return state->Globals().GetNumber("finished").value_or(0) >= count; });
  }
  // The fallback tells a callback that never ran apart from one that got an empty body, which is
  // stored as "1 " with a trailing space.
  std::string Result(const std::string& name) {
    return state->Globals().GetTable("results").GetString(name).value_or("<none>");
  }

  orvo::test::TestPlayer player;
  orvo::test::LocalServer server;
  std::unique_ptr<orvo::lua::LuaState> state;
};

TEST_F(HttpScriptTest, GetPostAndFormPostCallBackAsTheScriptExpects) {
  state->DoString(R"(
    local N = Orvo.NetworkManager
    N.HttpGet(base .. '/hello', record('get'))
    N.HttpGet(base .. '/empty', record('empty'), 5)
    N.HttpGet(base .. '/status/404', record('missing'))
    N.HttpPost(base .. '/echo', '{"a":1,"b":"x y"}', record('post'))
    N.HttpPost2(base .. '/echo', '{"a":1,"b":"x y"}', record('form'), 5)
  )",
                  "requests");
  // The five requests are in flight together and may finish in any order; each result has its own
  // name, so only the total matters here.
  ASSERT_TRUE(Finished(5));
  EXPECT_EQ(Result("get"), "1 hello, world");
  EXPECT_EQ(Result("empty"), "1 ");
  // On an HTTP error the script gets code 0 and the status line, not the body "page 404" that the
  // server sent.
  EXPECT_EQ(Result("missing"), "0 HTTP/1.1 404 Not Found");
  EXPECT_EQ(Result("post"), R"(1 {"a":1,"b":"x y"})");
  // The echo route returns the body as it came over the wire, so this shows the escaping: { became
  // %7B, the quote %22, the comma %2C and the space +.
  EXPECT_EQ(Result("form"), "1 %7B%22a%22%3A1%2C%22b%22%3A%22x+y%22%7D");
  // Both posts must be labelled as JSON, including HttpPost2, whose body is form-escaped.
  for (const auto& received : server.Requests()) {
    if (received.method == "POST") {
      EXPECT_EQ(received.Header("Content-Type"), "application/json;charset=utf-8");
    }
  }
}

TEST_F(HttpScriptTest, ArgumentsThatFitNeitherFormRaiseTheOperationsMessage) {
  struct Case {
    const char* call;
    const char* message;
  };
  // The first rows give too few arguments, too many, or one of the wrong type; the operation named
  // in the message must match the one called.
  const Case cases[] = {
      {"N.HttpGet()", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpGet(base, record('x'), 5, 6)", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpGet(base, record('x'), 'soon')", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpGet(base, 42)", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpPost(base, record('x'))", "invalid arguments to Orvo.NetworkManager.HttpPost!"},
      {"N.HttpPost(base, {}, record('x'), 5)",
       "invalid arguments to Orvo.NetworkManager.HttpPost!"},
      {"N.HttpPost2(base)", "invalid arguments to Orvo.NetworkManager.HttpPost2!"},
      {"N.HttpPost2(base, 'a', record('x'), {})",
       "invalid arguments to Orvo.NetworkManager.HttpPost2!"},
      // A missing or nil callback does not fit either form.
      {"N.HttpGet(base .. '/hello')", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpGet(base .. '/hello', nil)", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpGet(base .. '/hello', nil, 5)", "invalid arguments to Orvo.NetworkManager.HttpGet!"},
      {"N.HttpPost(base, 'd')", "invalid arguments to Orvo.NetworkManager.HttpPost!"},
      {"N.HttpPost(base, 'd', nil, 5)", "invalid arguments to Orvo.NetworkManager.HttpPost!"},
      {"N.HttpPost2(base, 'd')", "invalid arguments to Orvo.NetworkManager.HttpPost2!"},
      {"N.HttpPost2(base, 'd', nil, 5)", "invalid arguments to Orvo.NetworkManager.HttpPost2!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // pcall catches the error inside Lua, so the loop goes on to the next case. A call that raises
    // nothing leaves 'no error', which contains none of the messages and so fails the check below.
    state->DoString(std::string("local N = Orvo.NetworkManager\n"
                                "local ok, err = pcall(function() ") +
                        c.call + " end)\nlastError = ok and 'no error' or tostring(err)",
                    "bad call");
    const std::string error = state->Globals().GetString("lastError").value_or("");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // These frames give a request started by one of the /hello calls time to reach the server before
  // the list is checked.
  player.Frames(3);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpScriptTest, WithoutATimeOutAGetGivesUpAfterFiveSeconds) {
  // No test opens this gate, so only the client's own time limit can end the request.
  state->DoString("Orvo.NetworkManager.HttpGet(base .. '/gate/never', record('slow'))", "slow");
  ASSERT_TRUE(Finished(1));
  const std::string result = Result("slow");
  // libcurl says "Operation timed out after <ms> milliseconds ..."; the bound is the default.
  ASSERT_EQ(result.rfind("0 Operation timed out after ", 0), 0u) << result;
  // stol stops at the first character that is not a digit, so "5001 milliseconds ..." gives 5001.
  const long milliseconds =
      std::stol(result.substr(std::string("0 Operation timed out after ").size()));
  // libcurl's own clock may report the bound a millisecond early ("after 4999 milliseconds").
  EXPECT_GE(milliseconds, 4990);
}

TEST_F(HttpScriptTest, TheStallTimeOutIsAScriptSetting) {
  // The request may take 60 seconds, longer than the 30 that FramesUntil waits, so only the
  // one-second stall limit can end it in time.
  state->DoString(R"(
    Orvo.OVHttpClient.StallTimeOut = 1
    stall = Orvo.OVHttpClient.StallTimeOut
    Orvo.NetworkManager.HttpGet(base .. '/stall', record('stall'), 60)
  )",
                  "stall");
  EXPECT_EQ(Orvo::OVHttpClient::StallTimeOut, 1);
  ASSERT_TRUE(Finished(1));
  EXPECT_NE(Result("stall").find("too slow"), std::string::npos) << Result("stall");
}

TEST_F(HttpScriptTest, DisposedManagerObjectStopsItsRequests) {
  state->DoString("Orvo.NetworkManager.HttpGet(base .. '/gate/late', record('late'), 10)", "late");
  // The request must have reached the server before the object is destroyed; otherwise the test
  // would not cover a transfer in progress.
  ASSERT_TRUE(orvo::test::FramesUntil(*player, [&] { return !server.Requests().empty(); }));
  Orvo::NetworkManager::Instance()->DestroySelf();
  player->Step();
  server.Open("late");
  // Once the gate's handler has gone through, a missing result can't be blamed on a server still
  // holding the answer. The frames after it give a callback the chance to run.
  ASSERT_TRUE(orvo::test::FramesUntil(*player, [&] { return !server.Passed().empty(); }));
  player.Frames(5);
  EXPECT_EQ(Result("late"), "<none>");
}

}  // namespace
