// A game of Lua files alone opens windows: the built-in launch scene's UI root is there, and a
// window built by script is placed, dims what lies behind it and takes the pointer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/Snapshot.h"
#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

constexpr const char* kMain = R"(
function Update() end
function LateUpdate() end
function FixedUpdate() end
Orvo.ForLua.startLuaLooper()

local function ui(name, parent, w, h, color)
  local go = Engine.GameObject.New(name, 'RectTransform')
  if parent then go.transform:SetParent(parent.transform, false) end
  go.transform.sizeDelta = Vector2(w, h)
  if color then go:AddComponent('Image').color = color end
  return go
end
local function window(name, blockType, color)
  local go = ui(name, nil, 720, 1280)
  go:AddComponent('Canvas')
  go:AddComponent('GraphicRaycaster')
  go:AddComponent('UIBind')
  local layer = go:AddComponent('UILayer')
  layer.blockType, layer.layerTween = blockType, Orvo.UILayer.LayerTween.NONE
  ui('Panel', go, 300, 300, color)
  layer:SetParentUIRoot()
  layer:TweenShowWithBlock(nil)
  return layer
end

-- A white screen below a red window behind a dimmed block that closes it.
local back = window('Back', 0, nil)
ui('Fill', back.gameObject, 720, 1280, Color(1, 1, 1, 1)).transform:SetAsFirstSibling()
local front = window('Front', 7, Color(1, 0, 0, 1))
front:RegisterEvent(function(code) print('window event ' .. code) end)
print('placed under ' .. front.transform.parent.name)
)";

TEST(LuaOnlyGame, OpensADimmedWindowOnTheBuiltInRoot) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", kMain);
  game.Write("input.txt", "3 click 20 20\n");
  const std::filesystem::path png = game.Path() / "shot.png";
  const auto run = orvo::test::RunOrvo(
      "run '" + game.Str() + "' --headless --loose --fixed-dt 0.1 --frames 4 --input '" +
      (game.Path() / "input.txt").string() + "' --snapshot '" + png.string() + "'");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("placed under normalSet"), std::string::npos) << run.output;
  // The tap beside the window lands on its block: Close (1).
  EXPECT_NE(run.output.find("window event 1"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Error Can not find"), std::string::npos) << run.output;
  const engine::Snapshot shot = engine::Snapshot::ReadPng(png.string());
  ASSERT_EQ(shot.width, 720);
  // Red in the middle; around it the white screen dimmed to 22 % by the black block.
  EXPECT_EQ(shot.PixelAt(360, 640) >> 8, 0xFF0000u) << std::hex << shot.PixelAt(360, 640);
  const uint32_t dimmed = shot.PixelAt(40, 40) >> 24;
  EXPECT_NEAR(static_cast<double>(dimmed), 255 * 0.22, 6) << std::hex << shot.PixelAt(40, 40);
}

}  // namespace
