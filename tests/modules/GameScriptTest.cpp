// A game's own scripts, run by the host program, reach both modules by name and feed the
// protobuf module a descriptor that the resource manager loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ScriptFixture.h"
#include "support/TestPlayer.h"

namespace orvo::test {
namespace {

TEST(GameScriptTest, ScriptsReadJsonAndRoundTripAMessageFromALoadedDescriptor) {
  const TempDir game;
  const std::string settings = game.Write("settings.json", R"({"name": "Ada", "level": 7})");
  const std::string result = (game.Path() / "result.json").string();
  game.Write("Assets/Protobuf/fixture.pb", ReadFile(ORVO_PB_FIXTURE));
  game.Write("Assets/Lua/main.lua", R"(
local json = require 'rapidjson'
local pb = require 'pbc'
assert(require 'protobuf' == pb)
local settings = assert(json.load(')" + settings +
                                        R"('))
pb.register(assert(Orvo.ResourceManager.LoadProtoBuf('fixture')))
local bytes = pb.encode('test.Inner', {x = settings.level, s = settings.name})
local back = assert(pb.decode('test.Inner', bytes))
assert(json.dump({x = back.x, s = back.s}, ')" +
                                        result + R"(', {sort_keys = true}))
)");
  const std::string command = std::string(ORVO_BIN_DIR) + "/orvo run '" + game.Str() +
                              "' --headless --loose --frames 2 --fixed-dt 0.05 >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  EXPECT_EQ(ReadFile(result), R"({"s":"Ada","x":7})");
}

}  // namespace
}  // namespace orvo::test
