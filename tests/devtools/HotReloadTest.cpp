// Hot reload: modules replaced in place in a running game, failures keeping the old version,
// loose assets reloaded, and `orvo run --watch` end to end.
#include "devtools/HotReload.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "devtools/OrvoProcess.h"
#include "engine/content/Sprite.h"
#include "engine/content/TextAsset.h"
#include "script/ScriptGame.h"
#include "support/ContentFixtures.h"

namespace {

using orvo::devtools::HotReload;
using orvo::test::ScriptGame;

constexpr const char* kCounterV1 = R"(local M = {}
local hits = 0
function M.hit() hits = hits + 1 return 'v1:' .. hits end
M.Player = {}
M.Player.__index = M.Player
function M.Player:name() return 'old player' end
return M
)";

constexpr const char* kCounterV2 = R"(local M = {}
local hits = 0
function M.hit() hits = hits + 10 return 'v2:' .. hits end
M.Player = {}
M.Player.__index = M.Player
function M.Player:name() return 'new player' end
M.version = 2
function M.__reload(fresh) M.migrated = fresh.version end
return M
)";

constexpr const char* kMain = R"(local C = require 'Game.counter'
held = C.hit
keep = C
player = setmetatable({}, C.Player)
function Update() last = C.hit() end
Orvo.ForLua.startLuaLooper()
)";

std::string Global(ScriptGame& game, const std::string& expression) {
  game.Run("__probe = tostring(" + expression + ")");
  return game.Env().Globals().GetString("__probe").value_or("<none>");
}

class HotReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Write("Assets/Lua/Game/counter.lua", kCounterV1);
    game.Write("Assets/Lua/main.lua", kMain);
    game.Start();
    reload = std::make_unique<HotReload>(game.Env(), game.Player().App().dataPath);
    game.Run("require 'main'");
    game.Frames(3);
    ASSERT_EQ(Global(game, "last"), "v1:3");
  }
  std::string CounterFile() const {
    return std::filesystem::weakly_canonical(game.Folder().Path() / "Assets/Lua/Game/counter.lua")
        .string();
  }

  ScriptGame game;
  std::unique_ptr<HotReload> reload;
};

TEST_F(HotReloadTest, NewFunctionsReplaceTheOldInPlaceAndTheStateSurvives) {
  EXPECT_TRUE(reload->Poll().reloaded.empty());  // nothing changed yet
  game.Write("Assets/Lua/Game/counter.lua", kCounterV2);
  const HotReload::Result result = reload->Poll();
  EXPECT_EQ(result.reloaded, std::vector<std::string>{"Game.counter"});
  game.Frames(1);
  // The module local carried over (3 hits, then 10 more), and the looper runs the new code.
  EXPECT_EQ(Global(game, "last"), "v2:13");
  // The same table stays the module; references to the old function were pointed at the new.
  EXPECT_EQ(Global(game, "keep == package.loaded['Game.counter']"), "true");
  EXPECT_EQ(Global(game, "held()"), "v2:23");
  // Objects of a class in the module use the class's new methods; the hook saw the fresh table.
  EXPECT_EQ(Global(game, "player:name()"), "new player");
  EXPECT_EQ(Global(game, "keep.migrated"), "2");
  EXPECT_TRUE(game.Console().Contains("hot reload: Game.counter"));
}

TEST_F(HotReloadTest, ABrokenRewriteKeepsTheOldCodeAndSaysWhereItBroke) {
  struct Case {
    const char* code;
    const char* where;  // what follows the file name in the error line
  };
  const Case cases[] = {
      {"local M = {}\nfunction M.hit( return 1 end\nreturn M\n", ":2:"},
      {"local M = {}\n\nerror('cannot start')\nreturn M\n", ":3: cannot start"},
      {"local M = {}\nfunction M.hit() return 'bad' end\nfunction M.__reload() error('no') end\n"
       "return M\n",
       ":3: no"},
  };
  for (const Case& c : cases) {
    game.Console().Clear();
    game.Write("Assets/Lua/Game/counter.lua", c.code);
    const HotReload::Result result = reload->Poll();
    EXPECT_TRUE(result.reloaded.empty()) << c.code;
    EXPECT_EQ(result.failed, std::vector<std::string>{"Game.counter"}) << c.code;
    EXPECT_TRUE(game.Console().Contains("hot reload failed: " + CounterFile() + c.where)) << c.code;
    game.Frames(1);
    EXPECT_EQ(Global(game, "last").substr(0, 3), "v1:") << c.code;
    EXPECT_EQ(Global(game, "held()").substr(0, 3), "v1:") << c.code;
  }
}

TEST_F(HotReloadTest, SavesByRenameAndFoldersMadeLaterAreSeen) {
  // An editor that writes a temporary file and renames it over the module.
  const std::filesystem::path folder = game.Folder().Path() / "Assets/Lua/Game";
  game.Write("Assets/Lua/Game/counter.lua.tmp", kCounterV2);
  std::filesystem::rename(folder / "counter.lua.tmp", folder / "counter.lua");
  EXPECT_EQ(reload->Poll().reloaded, std::vector<std::string>{"Game.counter"});

  // A folder made after the watch began, holding a module required later.
  game.Write("Assets/Lua/Later/Deep/mod.lua", "return {value = function() return 1 end}");
  EXPECT_TRUE(reload->Poll().reloaded.empty());  // not required yet: nothing to reload
  game.Run("later = require 'Later.Deep.mod'");
  game.Write("Assets/Lua/Later/Deep/mod.lua", "return {value = function() return 2 end}");
  EXPECT_EQ(reload->Poll().reloaded, std::vector<std::string>{"Later.Deep.mod"});
  EXPECT_EQ(Global(game, "later.value()"), "2");
}

TEST_F(HotReloadTest, LooseSpritesAndTextAssetsTakeTheNewContentInPlace) {
  engine::AssetSystem& assets = game.Player().Assets();
  assets.SetLooseFolder(game.Player().App().dataPath);
  game.Write("Assets/Data/config.txt", "speed=1");
  game.Write("Assets/OVAssets/ui/icon.png", orvo::test::MakePng(2, 2, 0xff0000ffu));
  auto* text = dynamic_cast<engine::TextAsset*>(assets.Load("Assets/Data/config.txt", "TextAsset"));
  auto* sprite =
      dynamic_cast<engine::Sprite*>(assets.Load("Assets/OVAssets/ui/icon.png", "Sprite"));
  ASSERT_TRUE(text && sprite);
  reload->Poll();  // the writes above

  game.Write("Assets/Data/config.txt", "speed=2");
  game.Write("Assets/OVAssets/ui/icon.png", orvo::test::MakePng(4, 3, 0x0000ffffu));
  const HotReload::Result result = reload->Poll();
  EXPECT_EQ(result.reloaded.size(), 2u);
  EXPECT_EQ(text->text(), "speed=2");
  EXPECT_EQ(sprite->GetRect().width, 4);
  EXPECT_EQ(sprite->GetTexture()->PixelAt(0, 0), 0x0000ffffu);
  EXPECT_EQ(assets.Load("Assets/OVAssets/ui/icon.png", "Sprite"), sprite);

  // A damaged image changes nothing.
  game.Write("Assets/OVAssets/ui/icon.png", "not an image");
  EXPECT_TRUE(reload->Poll().reloaded.empty());
  EXPECT_EQ(sprite->GetTexture()->PixelAt(0, 0), 0x0000ffffu);
}

TEST(HotReloadHostTest, AWatchedHeadlessGameRunsItsRewrittenModule) {
  orvo::test::TempDir folder;
  const std::string module = (folder.Path() / "Assets/Lua/Game/mod.lua").string();
  folder.Write("Assets/Lua/Game/mod.lua",
               "local M = {}\nlocal n = 0\nfunction M.tick() n = n + 1 return 'old ' .. n end\n"
               "return M\n");
  // The game rewrites its own module (a good one on frame 3, a broken one on frame 6) and
  // prints what its module says each frame.
  folder.Write("Assets/Lua/main.lua", R"(local M = require 'Game.mod'
local frame = 0
local function write(text)
  local f = assert(io.open(')" + module + R"(', 'w'))
  f:write(text)
  f:close()
end
function Update()
  frame = frame + 1
  print('frame ' .. frame .. ': ' .. M.tick())
  if frame == 3 then
    write("local M = {}\nlocal n = 0\nfunction M.tick() n = n + 1 return 'new ' .. n end\nreturn M\n")
  elseif frame == 6 then
    write("local M = {}\nfunction M.tick() return 'broken' end\nreturn M +\n")
  end
end
Orvo.ForLua.startLuaLooper()
)");
  orvo::test::OrvoProcess run(
      {"run", folder.Str(), "--headless", "--frames", "8", "--fixed-dt", "0.1", "--watch"});
  EXPECT_EQ(run.Wait(), 0);
  const std::string out = run.Output();
  EXPECT_NE(out.find("frame 3: old 3"), std::string::npos) << out;
  EXPECT_NE(out.find("frame 4: new 4"), std::string::npos) << out;
  EXPECT_NE(out.find("frame 8: new 8"), std::string::npos) << out;
  EXPECT_NE(
      out.find("hot reload failed: " + std::filesystem::weakly_canonical(module).string() + ":4:"),
      std::string::npos)
      << out;
}

}  // namespace
