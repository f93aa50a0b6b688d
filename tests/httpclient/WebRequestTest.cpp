/*
 * Exercises web requests directly, without scripts: form escaping, header rules, and the life of a
 * transfer from sending to completion, abort or drop. The fixture supplies a player, which brings
 * the current transfer set, and a local server to answer. Transfers progress while FramesUntil
 * runs frames, and gates on the server keep a request in flight until a test has acted on it.
 * Tests that check the link between player and transfer set manage their own players instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/web/WebRequest.h"
#include "engine/web/WebRequestSystem.h"
#include "httpclient/LocalServer.h"
#include "support/TestPlayer.h"

namespace {

using engine::WebRequest;
using engine::WebResult;

class WebRequestTest : public ::testing::Test {
 protected:
  bool FramesUntil(const std::function<bool()>& done) {
    return orvo::test::FramesUntil(*player, done);
  }

  // Made first and destroyed last, so the player is there for the server's whole life.
  orvo::test::TestPlayer player;
  orvo::test::LocalServer server;
};

TEST(WebRequestForm, EscapeForm) {
  // Only letters, digits and - . _ * pass unchanged. A space becomes +, so a real plus must become
  // %2B. Escaping goes byte by byte: the two bytes of an accented letter give %C3%A9, and a byte
  // that is not valid UTF-8 is still escaped. The zero byte needs an explicit length, since a
  // plain literal would end there.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"AZaz09-._*", "AZaz09-._*"},
      {"a b", "a+b"},
      {"a+b", "a%2Bb"},
      {"{\"k\":[1,2]}", "%7B%22k%22%3A%5B1%2C2%5D%7D"},
      {"~!'()", "%7E%21%27%28%29"},
      {"\xC3\xA9", "%C3%A9"},
      {"\r\n", "%0D%0A"},
      {std::string("\0", 1), "%00"},
      {"\xFF", "%FF"},
  };
  for (const auto& [text, escaped] : cases)
    EXPECT_EQ(WebRequest::EscapeForm(text), escaped) << text;
}

TEST(WebRequestHeaders, ReplaceByNameAndRejectInjection) {
  const auto request = WebRequest::Get("http://127.0.0.1/");
  request->SetRequestHeader("X-Token", "one");
  // The name differs only in case, so this replaces the first value instead of adding a second
  // header.
  request->SetRequestHeader("x-token", "two");
  ASSERT_NE(request->RequestHeader("X-TOKEN"), nullptr);
  EXPECT_EQ(*request->RequestHeader("X-TOKEN"), "two");
  EXPECT_EQ(request->RequestHeader("Other"), nullptr);
  // A line break in a name or value, even a lone line feed at the end, would let text run on into
  // a further header line. Empty names and names with a colon are refused as well.
  const std::vector<std::pair<std::string, std::string>> rejected = {
      {"", "v"}, {"A:B", "v"}, {"A\r\nB", "v"}, {"A", "v\r\nInjected: 1"}, {"A", "v\n"},
  };
  for (const auto& [name, value] : rejected) {
    EXPECT_THROW(request->SetRequestHeader(name, value), std::invalid_argument) << name << value;
  }
  EXPECT_EQ(*request->RequestHeader("X-Token"), "two");
}

TEST(WebRequestForm, PostFormSetsTheFormContentType) {
  // The caller passes plain text and PostForm escapes it; text escaped beforehand would be escaped
  // twice.
  const auto request = WebRequest::PostForm("http://127.0.0.1/", "a b");
  EXPECT_EQ(request->Method(), "POST");
  EXPECT_EQ(request->Body(), "a+b");
  ASSERT_NE(request->RequestHeader("Content-Type"), nullptr);
  EXPECT_EQ(*request->RequestHeader("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, HeadersAndDefaultContentTypeReachTheServer) {
  const auto post = WebRequest::Post(server.Url("/echo"), "raw");
  post->SetRequestHeader("X-Token", "abc");
  const auto operation = post->Send();
  ASSERT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
  EXPECT_EQ(post->Result(), WebResult::Success);
  EXPECT_EQ(post->ResponseCode(), 200);
  const auto received = server.Requests().back();
  EXPECT_EQ(received.Header("X-Token"), "abc");
  // The test sets no content type, so this value is the default for a raw post.
  EXPECT_EQ(received.Header("Content-Type"), "application/octet-stream");
}

TEST_F(WebRequestTest, HttpErrorKeepsThePageAndTheStatus) {
  const auto request = WebRequest::Get(server.Url("/status/404"));
  const auto operation = request->Send();
  ASSERT_TRUE(FramesUntil([&] { return operation->IsDone(); }));
  // A response did arrive, so this counts as an HTTP error and not a network error. The page stays
  // in Text while Error holds the status line.
  EXPECT_TRUE(request->IsHttpError());
  EXPECT_FALSE(request->IsNetworkError());
  EXPECT_EQ(request->ResponseCode(), 404);
  EXPECT_EQ(request->Text(), "page 404");
  EXPECT_EQ(request->Error(), "HTTP/1.1 404 Not Found");
}

TEST_F(WebRequestTest, SendingTwiceIsAnError) {
  const auto request = WebRequest::Get(server.Url("/hello"));
  request->Send();
  // No frame has run since the first Send, so the second is refused while the first is still under
  // way.
  EXPECT_THROW(request->Send(), std::logic_error);
}

TEST_F(WebRequestTest, AbortEndsTheTransferAtOnce) {
  const auto request = WebRequest::Get(server.Url("/gate/held"));
  const auto operation = request->Send();
  // Nothing opens this gate, so once the request has arrived it stays in flight until Abort.
  ASSERT_TRUE(FramesUntil([&] { return !server.Requests().empty(); }));
  bool completed = false;
  operation->OnCompleted([&] { completed = true; });
  request->Abort();
  // No frame runs between Abort and this check, so the completion callback must have run inside
  // Abort itself.
  EXPECT_TRUE(completed);
  EXPECT_EQ(request->Result(), WebResult::Aborted);
  EXPECT_FALSE(request->Error().empty());
  EXPECT_EQ(engine::WebRequestSystem::Current()->InFlight(), 0u);
  request->Abort();  // a second abort does nothing
  EXPECT_EQ(request->Result(), WebResult::Aborted);
}

TEST_F(WebRequestTest, DroppedRequestLeavesTheTransferSet) {
  auto request = WebRequest::Get(server.Url("/gate/dropped"));
  const auto operation = request->Send();
  EXPECT_EQ(engine::WebRequestSystem::Current()->InFlight(), 1u);
  // Neither the operation nor the transfer set keeps the request alive: dropping the last
  // reference takes it out of the set at once, with no frame in between.
  request.reset();
  EXPECT_EQ(engine::WebRequestSystem::Current()->InFlight(), 0u);
  server.Open("dropped");
  player.Frames(3);
  // The operation outlives its request but is never marked done, even with the gate open and
  // frames run.
  EXPECT_FALSE(operation->IsDone());
}

TEST_F(WebRequestTest, CompletionMayStartAndDropOtherRequests) {
  std::vector<std::shared_ptr<WebRequest>> requests;
  std::vector<std::string> done;
  // Each completion clears the list that holds its own request, then starts the next, so the
  // system must cope with both while it is reporting a completion. Generations 0 to 3 give four
  // entries. The generation is captured by value because the parameter is gone by the time the
  // callback runs.
  std::function<void(int)> start = [&](int generation) {
    auto request = WebRequest::Get(server.Url("/hello"));
    requests.push_back(request);
    request->Send()->OnCompleted([&, generation] {
      done.push_back(std::to_string(generation));
      requests.clear();  // drops this request and any other still in flight
      if (generation < 3) start(generation + 1);
    });
  };
  start(0);
  ASSERT_TRUE(FramesUntil([&] { return done.size() == 4; }));
  EXPECT_EQ(done, (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(WebRequestPlayer, EachPlayerHasItsOwnTransferSet) {
  std::shared_ptr<engine::WebRequestSystem> first;
  {
    orvo::test::TestPlayer player;
    // Holding the first set past its player's end keeps its address from being reused, so the
    // inequality below really means a different object.
    first = engine::WebRequestSystem::Current();
    EXPECT_EQ(engine::WebRequestSystem::Current(), first);
  }
  orvo::test::TestPlayer player;
  EXPECT_NE(engine::WebRequestSystem::Current(), first);
}

// Uses no fixture on purpose, since the fixture would create a player and Send would then have a
// transfer set.
TEST(WebRequestPlayer, SendWithoutAPlayerIsAnError) {
  const auto request = WebRequest::Get("http://127.0.0.1/");
  EXPECT_THROW(request->Send(), std::logic_error);
}

}  // namespace
