/*
 * Drives the HTTP client against a server inside the test, stepping the player frame by frame
 * until the callbacks have arrived. Requests start on a host behaviour, and the fixture gathers
 * their outcomes in order of arrival. Gate addresses hold a response back until the test opens
 * them, which makes the finishing order and the moment of a host's destruction controllable. The
 * last test stands apart and checks how the download manager's single instance comes into being.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/web/WebRequestSystem.h"
#include "httpclient/LocalServer.h"
#include "net/DownloadManager.h"
#include "net/OVHttpClient.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::OVHttpClient;
using Result = std::pair<int, std::string>;

// An empty component is enough to own requests; destroying its object is what ends them early.
class Host : public engine::Behaviour {};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Orvo::Logger::LogLevel = 1;
    hostObject = engine::GameObject::Create("host");
    host = hostObject->AddComponent<Host>();
  }
  // Both settings are static and would leak into later tests. The stall limit is reset here too
  // because a failed ASSERT leaves a test before its own reset.
  void TearDown() override {
    Orvo::Logger::LogLevel = 0;
    OVHttpClient::StallTimeOut = 0;
  }

  // The first value is 1 for success and 0 for failure; the text is then the body or the error.
  // The callback holds a pointer to the fixture, so it must not run after the fixture is gone.
  OVHttpClient::HttpCallback Collect() {
    return OVHttpClient::HttpCallback(std::function<void(int, std::string)>(
        [this](int ok, const std::string& text) { results.emplace_back(ok, text); }));
  }

  bool FramesUntil(const std::function<bool()>& done) {
    return orvo::test::FramesUntil(*player, done);
  }
  // Waits for at least this many results since the last clear, so a test that needs an exact
  // number checks the size as well.
  bool Results(size_t count) {
    return FramesUntil([&] { return results.size() >= count; });
  }

  // Members are built in this order and destroyed in reverse: the console capture begins before
  // the player exists and outlasts it, while the server goes away before the player.
  engine::ConsoleCapture console;
  orvo::test::TestPlayer player;
  orvo::test::LocalServer server;
  engine::GameObject* hostObject = nullptr;
  Host* host = nullptr;
  std::vector<Result> results;
};

TEST_F(HttpClientTest, GetCallsBackWithBodyOrErrorText) {
  const orvo::test::RefusingPort refusing;
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/";
  struct Case {
    std::string name;
    std::string url;
    int timeOut;
    Result expected;  // an expected text of "*" only asks for a non-empty one
    std::string errorContains;
  };
  // The border between success and failure lies at 400: status 399 delivers its page, 400 only its
  // status line.
  const std::vector<Case> cases = {
      {"200 with a body", server.Url("/hello"), 5, {1, "hello, world"}, ""},
      {"200 empty", server.Url("/empty"), 5, {1, ""}, ""},
      {"redirect followed", server.Url("/redirect"), 5, {1, "hello, world"}, ""},
      {"404 gives the status line, not the page",
       server.Url("/status/404"),
       5,
       {0, "HTTP/1.1 404 Not Found"},
       ""},
      {"500", server.Url("/status/500"), 5, {0, "HTTP/1.1 500 Internal Server Error"}, ""},
      {"399 is still a success", server.Url("/status/399"), 5, {1, "page 399"}, ""},
      {"400", server.Url("/status/400"), 5, {0, "HTTP/1.1 400 Bad Request"}, ""},
      {"refused", refused, 5, {0, "*"}, std::to_string(refusing.Port())},
      {"slower than the time-out", server.Url("/gate/never"), 1, {0, "*"}, "timed out"},
      {"unsupported scheme", "htp://127.0.0.1/", 5, {0, "*"}, "htp"},
      // The reserved top-level name never resolves; a machine without a resolver times out.
      {"failed name lookup", "http://nonexistent.invalid/", 5, {0, "*"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.clear();
    console.Clear();
    OVHttpClient::HttpGet(*host, c.url, Collect(), c.timeOut);
    ASSERT_TRUE(Results(1));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, c.expected.first);
    if (c.expected.second == "*") {
      EXPECT_FALSE(results[0].second.empty());
    } else {
      EXPECT_EQ(results[0].second, c.expected.second);
    }
    // An empty errorContains is found at position 0 of any text, so rows that leave it empty pass
    // this check.
    EXPECT_NE(results[0].second.find(c.errorContains), std::string::npos) << results[0].second;
    // A failure's text is logged as an ordinary message; a success logs nothing.
    EXPECT_EQ(console.Contains(" -- " + results[0].second), c.expected.first == 0);
    EXPECT_TRUE(console.Errors().empty());
  }
}

TEST_F(HttpClientTest, PostSendsTheExactBytesAsJson) {
  // The explicit length 10 keeps the bytes after the NUL (3 + 1 + 6); without it the string would
  // end at "nul". The accented row has 6 characters but 9 bytes, and Content-Length must count the
  // bytes.
  const std::vector<std::string> bodies = {
      R"({"name":"x","n":1})", "", "caf\xC3\xA9 \xE2\x82\xAC", std::string("nul\0inside", 10),
      std::string(5000, 'k'),  // long enough that the body would otherwise wait for "100 Continue"
  };
  for (const std::string& body : bodies) {
    SCOPED_TRACE(body.substr(0, 20));
    results.clear();
    // The server keeps its requests across the loop, so one new request is measured against the
    // earlier count.
    const size_t before = server.Requests().size();
    OVHttpClient::HttpPost(*host, server.Url("/echo"), body, Collect(), 5);
    ASSERT_TRUE(Results(1));
    EXPECT_EQ(results[0], Result(1, body));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    const auto& received = requests.back();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, body);
    EXPECT_EQ(received.Header("Content-Type"), "application/json;charset=utf-8");
    EXPECT_EQ(received.Header("Content-Length"), std::to_string(body.size()));
    EXPECT_FALSE(received.HasHeader("Expect"));
  }
}

TEST_F(HttpClientTest, Post2SendsTheFormEncodedTextAsJson) {
  struct Case {
    std::string postData;
    std::string sent;
  };
  // Letters, digits and "-", "_", ".", "*" stay, a space becomes "+", and other bytes become %XX,
  // so é takes two escapes. "&" and "=" are escaped too: the text is encoded as one value, not as
  // pairs. The content type still says JSON.
  const std::vector<Case> cases = {
      {R"({"name":"x y","n":1})", "%7B%22name%22%3A%22x+y%22%2C%22n%22%3A1%7D"},
      {"a-b_c.d*e", "a-b_c.d*e"},
      {"caf\xC3\xA9&k=v", "caf%C3%A9%26k%3Dv"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.postData);
    results.clear();
    OVHttpClient::HttpPost2(*host, server.Url("/echo"), c.postData, Collect(), 5);
    ASSERT_TRUE(Results(1));
    EXPECT_EQ(results[0], Result(1, c.sent));
    const auto received = server.Requests().back();
    EXPECT_EQ(received.body, c.sent);
    EXPECT_EQ(received.Header("Content-Type"), "application/json;charset=utf-8");
  }
}

TEST_F(HttpClientTest, RequestsCallBackInTheOrderTheyFinish) {
  for (const char* gate : {"a", "b", "c"}) {
    OVHttpClient::HttpGet(*host, server.Url(std::string("/gate/") + gate), Collect(), 10);
  }
  // Started last but not gated, so it must finish first while the other three are held.
  OVHttpClient::HttpGet(*host, server.Url("/hello"), Collect(), 10);
  ASSERT_TRUE(Results(1));
  EXPECT_EQ(results[0], Result(1, "hello, world"));
  for (const char* gate : {"c", "a", "b"}) {
    server.Open(gate);
    // Waiting for each result before opening the next gate fixes the order; with all gates open at
    // once, the replies could arrive in any order.
    ASSERT_TRUE(Results(results.size() + 1));
    EXPECT_EQ(results.back(), Result(1, gate));
  }
  EXPECT_EQ(results.size(), 4u);
}

TEST_F(HttpClientTest, DestroyedHostNeverCallsBack) {
  OVHttpClient::HttpGet(*host, server.Url("/gate/late"), Collect(), 10);
  // The request must have reached the server first, so that the destruction hits a transfer that
  // is really under way.
  ASSERT_TRUE(FramesUntil([&] { return !server.Requests().empty(); }));
  engine::Object::Destroy(hostObject);
  player->Step();
  server.Open("late");
  // Once the server has passed the gate, five more frames give a wrongly kept callback time to
  // show itself.
  ASSERT_TRUE(FramesUntil([&] { return !server.Passed().empty(); }));
  player.Frames(5);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(engine::WebRequestSystem::Current()->InFlight(), 0u) << "the transfer was dropped";
}

TEST_F(HttpClientTest, StallTimeOutIsSeparateFromTheTotalTimeOut) {
  OVHttpClient::StallTimeOut = 1;
  // With a total limit of 60, only the stall limit of 1 can end this transfer so soon; the second
  // half turns the roles round. The error text tells which limit struck.
  OVHttpClient::HttpGet(*host, server.Url("/stall"), Collect(), 60);
  ASSERT_TRUE(Results(1));
  EXPECT_EQ(results[0].first, 0);
  EXPECT_NE(results[0].second.find("too slow"), std::string::npos) << results[0].second;
  // Without the setting only the request's own time-out ends a stalled transfer.
  OVHttpClient::StallTimeOut = 0;
  OVHttpClient::HttpGet(*host, server.Url("/stall"), Collect(), 1);
  ASSERT_TRUE(Results(2));
  EXPECT_EQ(results[1].first, 0);
  EXPECT_NE(results[1].second.find("timed out"), std::string::npos) << results[1].second;
}

TEST_F(HttpClientTest, GetFileReadsByAddressWithoutTimeOut) {
  const auto file = player.Game().Write("Assets/StreamingAssets/data.txt", "packaged text");
  // The path is absolute and begins with a slash, so the address gets three slashes. Waiting after
  // each call keeps the results in call order for the checks by index.
  OVHttpClient::GetFile(*host, "file://" + file.string(), Collect());
  ASSERT_TRUE(Results(1));
  OVHttpClient::GetFile(*host, "file://" + (file.parent_path() / "missing.txt").string(),
                        Collect());
  ASSERT_TRUE(Results(2));
  OVHttpClient::GetFile(*host, server.Url("/hello"), Collect());
  ASSERT_TRUE(Results(3));
  EXPECT_EQ(results[0], Result(1, "packaged text"));
  EXPECT_EQ(results[1].first, 0);
  EXPECT_NE(results[1].second.find("missing.txt"), std::string::npos) << results[1].second;
  EXPECT_EQ(results[2], Result(1, "hello, world"));
}

// A default-made callback is empty, and each entry point throws in the call itself. The frames at
// the end would let a request that was queued before the throw reach the server.
TEST_F(HttpClientTest, EntryPointsNeedACallback) {
  EXPECT_THROW(OVHttpClient::HttpGet(*host, server.Url("/hello"), OVHttpClient::HttpCallback(), 5),
               std::invalid_argument);
  EXPECT_THROW(
      OVHttpClient::HttpPost(*host, server.Url("/echo"), "{}", OVHttpClient::HttpCallback(), 5),
      std::invalid_argument);
  EXPECT_THROW(
      OVHttpClient::HttpPost2(*host, server.Url("/echo"), "{}", OVHttpClient::HttpCallback(), 5),
      std::invalid_argument);
  EXPECT_THROW(OVHttpClient::GetFile(*host, server.Url("/hello"), OVHttpClient::HttpCallback()),
               std::invalid_argument);
  player.Frames(3);
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace

namespace {

TEST(DownloadManagerTest, ComesIntoBeingOnFirstReadUnderTheRoot) {
  orvo::test::TestPlayer player;
  // Nothing may exist before the first read of Instance, which creates the object and places it
  // under "Orvo".
  EXPECT_EQ(engine::GameObject::Find("DownloadManager"), nullptr);
  Orvo::DownloadManager* manager = Orvo::DownloadManager::Instance();
  ASSERT_NE(manager, nullptr);
  engine::GameObject* object = engine::GameObject::Find("DownloadManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetTransform()->Parent()->GetGameObject()->Name(), "Orvo");
  // Dispose does not retire the instance: the next read returns the same pointer.
  manager->Dispose();
  EXPECT_EQ(Orvo::DownloadManager::Instance(), manager);
}

}  // namespace
