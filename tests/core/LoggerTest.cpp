/*
 * Checks where Logger sends a message, to the console, to the log and logErr hooks or nowhere, and
 * how composite formatting builds the text. The fixture's hooks collect into two vectors while a
 * capture watches the console, so both destinations of one call can be compared.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/Logger.h"
#include "engine/console/Console.h"

namespace {

using Orvo::Logger;

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::log = [this](const std::string& m) { logged.push_back(m); };
    Logger::logErr = [this](const std::string& m) { errors.push_back(m); };
  }
  // The hooks capture this fixture. Left in place, they would write into vectors that no longer
  // exist as soon as a later test logs.
  void TearDown() override {
    Logger::LogLevel = 0;
    Logger::log = nullptr;
    Logger::logErr = nullptr;
  }
  engine::ConsoleCapture console;
  std::vector<std::string> logged;
  std::vector<std::string> errors;
};

TEST_F(LoggerTest, LevelsDecideWhereMessagesGo) {
  struct Case {
    int level;
    bool console;
    bool hook;
  };
  // The level is not a threshold: 1 means console only, 2 adds the hooks, and 3 is as silent as 0
  // or -1.
  for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true},
                       Case{3, false, false}, Case{-1, false, false}}) {
    console.Clear();
    logged.clear();
    errors.clear();
    Logger::LogLevel = c.level;
    Logger::Log("hello {0}", 1);
    Logger::LogError("bad");
    EXPECT_EQ(console.Contains("hello 1"), c.console) << "level " << c.level;
    EXPECT_EQ(console.Contains("bad"), c.console) << "level " << c.level;
    EXPECT_EQ(logged.size(), c.hook ? 1u : 0u) << "level " << c.level;
    EXPECT_EQ(errors.size(), c.hook ? 1u : 0u) << "level " << c.level;
  }
}

TEST_F(LoggerTest, OrdinaryMessagesAreTimeStampedAndErrorsAreNot) {
  Logger::LogLevel = 2;
  // Without arguments the text is passed on unformatted, so the braces survive and a message that
  // happens to contain them does not throw.
  Logger::Log("a {0}");
  Logger::LogError("x={0}", 5);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(
      std::regex_match(logged[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d -- a \{0\})")))
      << logged[0];
  EXPECT_EQ(errors, std::vector<std::string>{"x=5"});
  EXPECT_EQ(console.Errors(), std::vector<std::string>{"x=5"});
}

TEST_F(LoggerTest, AThrowingHookReachesTheCaller) {
  Logger::LogLevel = 2;
  // Logger does not swallow a hook's exception, so whoever logs has to be ready for it.
  Logger::log = [](const std::string&) { throw std::runtime_error("hook failed"); };
  EXPECT_THROW(Logger::Log("m"), std::runtime_error);
}

TEST_F(LoggerTest, HooksMayBeReplacedWhileOtherThreadsLog) {
  Logger::LogLevel = 2;
  std::atomic<int> calls{0};
  Logger::log = [&calls](const std::string&) { ++calls; };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 200; ++i)
        Logger::Log("from a thread {0}", i);
    });
  }
  // Every replacement counts into the same variable, so the total of 4 x 200 = 800 proves that no
  // call was lost or doubled while the hook changed.
  for (int i = 0; i < 50; ++i)
    Logger::log = [&calls](const std::string&) { ++calls; };
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(calls.load(), 800);
}

TEST(FormatCompositeTest, PlaceholdersAlignmentsAndFormats) {
  using Orvo::FormatArg;
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  };
  // "{{{0}}}" is an escaped brace, a placeholder and another escaped brace. Width 5 puts three
  // spaces before "ab", and width -5 puts them after it.
  const std::vector<Case> cases = {
      {"{0} and {1}", {"a", 2}, "a and 2"},
      {"{1}{0}{1}", {"x", "y"}, "yxy"},
      {"{{{0}}}", {7}, "{7}"},
      {"[{0,5}]", {"ab"}, "[   ab]"},
      {"[{0,-5}]", {"ab"}, "[ab   ]"},
      {"{0:F2}", {3.14159}, "3.14"},
      {"{0:D4}", {42}, "0042"},
      {"{0:X}", {255}, "FF"},
      {"{0:N0}", {1234567}, "1,234,567"},
      {"{0}", {true}, "True"},
      {"{0}", {1.5}, "1.5"},
      {"{0}ms", {500u}, "500ms"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Orvo::FormatComposite(c.format, c.args), c.expected) << c.format;
  }
  // With one argument only index 0 exists, so "{1}" is out of range; the others are malformed,
  // including a closing brace on its own.
  for (const char* bad : {"{1}", "{", "{x}", "}", "{0"}) {
    const FormatArg one[] = {FormatArg("v")};
    EXPECT_THROW(Orvo::FormatComposite(bad, one), std::invalid_argument) << bad;
  }
}

}  // namespace
