/*
 * Checks the command line of the host at two levels. The parser alone turns an argument list into
 * an options value or throws std::invalid_argument; whole runs go through RunHost, where the exit
 * code and the error text are what counts. These runs happen inside the test process, on game
 * folders written to temporary directories, headless and with a frame limit, so they need no
 * window. Exit code 2 covers bad arguments, a missing folder and a folder without Assets.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "orvo/Host.h"
#include "orvo/HostOptions.h"
#include "support/TestPlayer.h"

namespace {

using orvo::host::Command;
using orvo::host::ParseHostOptions;

TEST(HostOptionsTest, RunOptionsAndScriptArguments) {
  // The "--" ends the host's own options: the second "--frames" goes to scriptArgs untouched and
  // the count stays 12.
  const auto o = ParseHostOptions({"run", "games/demo", "--headless", "--frames", "12",
                                   "--fixed-dt", "0.05", "--loose", "--platform", "android",
                                   "--scene", "Director", "--", "--frames", "x"});
  EXPECT_EQ(o.command, Command::Run);
  EXPECT_EQ(o.game, "games/demo");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 12);
  ASSERT_TRUE(o.fixedDt.has_value());
  EXPECT_DOUBLE_EQ(*o.fixedDt, 0.05);
  EXPECT_TRUE(o.loose);
  EXPECT_EQ(o.platform, engine::RuntimePlatform::Android);
  EXPECT_EQ(o.scene, "Director");
  EXPECT_EQ(o.scriptArgs, (std::vector<std::string>{"--frames", "x"}));

  const auto defaults = ParseHostOptions({"run"});
  EXPECT_EQ(defaults.game, ".");
  // -1 stands for a frame count that was not given; a typed negative count such as -3 is refused
  // by the parser.
  EXPECT_EQ(defaults.frames, -1);
  EXPECT_FALSE(defaults.fixedDt.has_value());
  const auto input = ParseHostOptions({"run", "--input", "in.txt", "--record-input", "out.txt"});
  EXPECT_EQ(input.inputFile, "in.txt");
  EXPECT_EQ(input.recordInput, "out.txt");
  EXPECT_TRUE(defaults.audio.empty());
  const auto audio = ParseHostOptions({"run", "--audio", "null", "--audio-capture", "out.wav"});
  EXPECT_EQ(audio.audio, "null");
  EXPECT_EQ(audio.audioCapture, "out.wav");
  EXPECT_EQ(ParseHostOptions({"--version"}).command, Command::Version);
  // No arguments at all is not an error: it selects the help command.
  EXPECT_EQ(ParseHostOptions({}).command, Command::Help);
}

TEST(HostOptionsTest, BadCommandLinesSayWhatIsWrong) {
  // Each row pairs a command line with text the error must contain. A missing value is reported by
  // its option, a bad value by the value itself, and a second folder by its name.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"fly"}, "fly"},
      {{"run", "--frames"}, "--frames"},
      {{"run", "--frames", "-3"}, "-3"},
      {{"run", "--frames", "ten"}, "ten"},
      {{"run", "--fixed-dt", "0"}, "0"},
      {{"run", "--fixed-dt", "nan"}, "nan"},
      {{"run", "--platform", "amiga"}, "amiga"},
      {{"run", "--bogus"}, "--bogus"},
      {{"run", "a", "b"}, "b"},
      {{"run", "--input"}, "--input"},
      {{"run", "--audio", "loud"}, "loud"},
      {{"run", "--audio-capture"}, "--audio-capture"},
  };
  for (const auto& [args, mention] : cases) {
    try {
      ParseHostOptions(args);
      // Reached only when the parser did not throw; the last argument tells which row it was.
      ADD_FAILURE() << "accepted: " << args.back();
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(mention), std::string::npos) << e.what();
    }
  }
}

// Drops the normal output. The error text replaces what err held, so one string can serve several
// calls.
int Host(const std::vector<std::string>& args, std::string* err = nullptr) {
  std::ostringstream out;
  std::ostringstream errors;
  const int code = orvo::host::RunHost(args, out, errors);
  if (err != nullptr) *err = errors.str();
  return code;
}

TEST(HostTest, ExitCodes) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "");
  orvo::test::TempDir notAGame;
  std::string err;
  EXPECT_EQ(Host({"--help"}), 0);
  EXPECT_EQ(Host({"--version"}), 0);
  EXPECT_EQ(Host({"run", game.Str(), "--headless", "--frames", "5", "--fixed-dt", "0.02"}), 0);
  EXPECT_EQ(Host({"run", game.Str() + "/missing", "--headless", "--frames", "1"}, &err), 2);
  EXPECT_NE(err.find("missing"), std::string::npos) << err;
  EXPECT_EQ(Host({"run", notAGame.Str(), "--headless", "--frames", "1"}, &err), 2);
  EXPECT_NE(err.find("Assets"), std::string::npos) << err;
  EXPECT_EQ(Host({"run", "--frames", "x"}, &err), 2);
  EXPECT_FALSE(err.empty());
}

// The code a script quits with is the exit code, unless a process cannot carry it: then the
// run ends with 1 (never with a wrapped 0) and says so.
TEST(HostTest, TheQuitCodeOfTheScripts) {
  // An exit status has eight bits, so 255 is the largest that survives. 256 and 512 would both
  // wrap to 0 and look like success, and -1 would turn into 255.
  const struct {
    int quit;
    int exit;
  } cases[] = {{0, 0}, {7, 7}, {255, 255}, {256, 1}, {512, 1}, {-1, 1}};
  for (const auto& c : cases) {
    orvo::test::TempDir game;
    game.Write("Assets/Lua/main.lua", "Engine.Application.Quit(" + std::to_string(c.quit) + ")");
    std::string err;
    EXPECT_EQ(
        Host({"run", game.Str(), "--headless", "--loose", "--frames", "5", "--fixed-dt", "0.02"},
             &err),
        c.exit)
        << c.quit;
    // The message must appear exactly when the code was replaced: for 7 both sides are false, for
    // 256 both are true.
    EXPECT_EQ(err.find("does not fit") != std::string::npos, c.exit != c.quit) << err;
  }
}

TEST(HostTest, AGameFolderWithASceneFileStartsInIt) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "");
  game.Write("Assets/Lua/director.lua", "");
  game.Write("Assets/Scenes/Director.scene",
             R"({"format":1,"objects":[{"name":"Director","components":[{"type":"Director"}]}]})");
  EXPECT_EQ(Host({"run", game.Str(), "--headless", "--frames", "3", "--fixed-dt", "0.02", "--loose",
                  "--scene", "Director"}),
            0);
  std::string err;
  // Only a non-zero code is asked for here, but the error has to name the scene that failed to
  // parse.
  game.Write("Assets/Scenes/Broken.scene", "{not json");
  EXPECT_NE(Host({"run", game.Str(), "--headless", "--frames", "3", "--scene", "Broken"}, &err), 0);
  EXPECT_NE(err.find("Broken"), std::string::npos) << err;
}

}  // namespace
