/*
 * Checks how the development server reads its reply scripts and command line, and that the built
 * program prints its help. Good input is parsed and its fields compared. Bad input goes through
 * tables that pair it with part of the expected message, so the wording of errors is tested too.
 * The last test runs the real executable and needs it built in the configured directory.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "Options.h"
#include "ReplyScript.h"

namespace {

using orvo::devserver::Options;
using orvo::devserver::ParseOptions;
using orvo::devserver::ReplyAction;
using orvo::devserver::ReplyScript;

TEST(DevServerScriptTest, RulesAndActionsAreRead) {
  const ReplyScript script = ReplyScript::Parse(R"(
    # greeting first
    connect reply 9 text:welcome
    on 0x10 reply 11 hex:00ff split=3 gap=2 ; close
    on 5 reply 6 fill:4:a5 token=7 length=99 cut=12
    on * echo
  )");
  ASSERT_NE(script.OnConnect(), nullptr);
  EXPECT_EQ(script.OnConnect()->at(0).body,
            std::vector<uint8_t>({'w', 'e', 'l', 'c', 'o', 'm', 'e'}));
  // The script writes this code as 0x10, so hexadecimal and decimal forms must lead to the same
  // rule. The semicolon there separates two actions, which are kept in order.
  const auto* sixteen = script.OnPacket(16);
  ASSERT_NE(sixteen, nullptr);
  ASSERT_EQ(sixteen->size(), 2u);
  EXPECT_EQ(sixteen->at(0).code, 11);
  EXPECT_EQ(sixteen->at(0).body, std::vector<uint8_t>({0x00, 0xFF}));
  EXPECT_EQ(sixteen->at(0).split, 3);
  EXPECT_EQ(sixteen->at(0).gapMs, 2);
  EXPECT_EQ(sixteen->at(1).kind, ReplyAction::Kind::Close);
  const auto* five = script.OnPacket(5);
  EXPECT_EQ(five->at(0).body, std::vector<uint8_t>(4, 0xA5));
  EXPECT_EQ(five->at(0).token, 7);
  EXPECT_EQ(five->at(0).length, 99u);
  EXPECT_EQ(five->at(0).cut, 12);
  // No rule names 1234, so the lookup falls back to the * rule.
  EXPECT_EQ(script.OnPacket(1234)->at(0).kind, ReplyAction::Kind::Echo);
}

TEST(DevServerScriptTest, BadLinesNameTheLineAndTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"hello", "line 1: a rule starts with 'connect' or 'on <code|*>'"},
      {"\non x echo", "line 2: code: 'x' is not a number"},
      {"on 70000 echo", "code: 70000 is above 65535"},
      {"on 1 reply 2", "reply needs <code> <body>"},
      {"on 1 reply 2 words:x", "unknown body 'words:x'"},
      {"on 1 reply 2 hex:abc", "odd number of hex digits"},
      {"on 1 reply 2 text:x speed=3", "unknown option 'speed'"},
      {"on 1 shout", "unknown action 'shout'"},
      {"on 1 echo ;", "empty action"},
      {"on 1 raw zz", "is not a number"},
      {"on 1 reply 2 fill:4:zz", "fill byte 'zz' is not a hex byte"},
      {"on 1 reply 2 fill:4:123", "fill byte '123' is not a hex byte"},
      {"on 1 reply 2 fill:4:", "fill byte '' is not a hex byte"},
  };
  for (const Case& c : cases) {
    try {
      ReplyScript::Parse(c.text);
      // Runs only if the bad script was accepted without an exception.
      ADD_FAILURE() << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << " -> " << e.what();
    }
  }
}

TEST(DevServerOptionsTest, SettingsComeFromTheCommandLine) {
  const Options o =
      ParseOptions({"--port", "4000", "--token", "0x4f56", "--recv-keys", "1,2,3,4,5,6,7,300",
                    "--checksum-start", "5", "--checksum-mask", "0xff", "--shared-keys"});
  EXPECT_EQ(o.command, Options::Command::Serve);
  EXPECT_EQ(o.server.port, 4000);
  EXPECT_EQ(o.server.wire.token, 0x4F56);
  // Key values are cut to eight bits: 300 becomes 44.
  EXPECT_EQ(o.server.wire.inKeys[7], 300 & 0xFF);
  EXPECT_EQ(o.server.wire.checksumStart, 5);
  EXPECT_EQ(o.server.wire.checksumMask, 0xFF);
  EXPECT_TRUE(o.server.sharedKeys);
  // The load mode plays the client: its directions are the server's, swapped.
  const Options load = ParseOptions({"load", "--port", "1", "--send-keys", "9,9,9,9,9,9,9,9"});
  EXPECT_EQ(load.command, Options::Command::Load);
  // The client receives what the server sends, so --send-keys fills the incoming keys here and
  // leaves the outgoing ones at zero.
  EXPECT_EQ(load.load.wire.inKeys[0], 9);
  EXPECT_EQ(load.load.wire.outKeys[0], 0);
  EXPECT_EQ(ParseOptions({"--help"}).command, Options::Command::Help);
}

TEST(DevServerOptionsTest, BadCommandLinesAreRefusedWithAReason) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The script file is opened during parsing, so a missing one is reported here and not at server
  // start.
  const Case cases[] = {
      {{"--port"}, "--port needs a value"},
      {{"--port", "70000"}, "is above 65535"},
      {{"--recv-keys", "1,2,3"}, "needs eight comma-separated values"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"load"}, "load needs --port"},
      {{"--script", "/no/such/file"}, "cannot read reply script"},
      {{"--token", "-1"}, "is not a number"},
  };
  for (const Case& c : cases) {
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(DevServerProgramTest, HelpDescribesTheProgram) {
  const std::string command = std::string(ORVO_BIN_DIR) + "/orvo-devserver --help";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  // Reads to the end of the output in pieces of at most 255 characters, before pclose waits for
  // the program to finish.
  while (std::fgets(buffer, sizeof buffer, pipe))
    text += buffer;
  // Zero means that the program exited normally with status 0.
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(text.find("usage: orvo-devserver"), std::string::npos);
  EXPECT_NE(text.find("--recv-keys"), std::string::npos);
}

}  // namespace
