// Script-built UI driven by input: a replayed input file clicks a button in a headless run and
// the script's exit code proves it; injected input and tweens from Lua; bad input files.
#include <gtest/gtest.h>

#include <string>

#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

// A 200 x 100 button in the middle of the 720 x 1280 screen (260..460 by 590..690). A click
// scales the button away with a tween; its completion quits with 42. Without a click the run
// ends after 60 frames with 3.
constexpr const char* kButtonGame = R"(
local canvas = Engine.GameObject.New('Canvas', 'RectTransform')
canvas:AddComponent('Canvas')
canvas:AddComponent('GraphicRaycaster')
local object = Engine.GameObject.New('OK', 'RectTransform')
object.transform:SetParent(canvas.transform, false)
object.transform.sizeDelta = Vector2.New(200, 100)
object:AddComponent('Image')
local button = object:AddComponent('Button')
local clicks = 0
button:AddListener(function()
  clicks = clicks + 1
  Engine.Tweens.Scale(object.transform, 0, 0.3):SetEase(Engine.Ease.InBack):OnComplete(function()
    print('clicked ' .. clicks .. ' scale ' .. object.transform.localScale.x)
    Engine.Application.Quit(40 + clicks + (IsNull(Engine.EventSystem.currentSelectedGameObject) and 0 or 1))
  end)
end)
local host = Engine.GameObject.New('timer'):AddComponent('LuaCSCoroutine')
host:StartRoutine(function()
  Engine.Routine.WaitFrames(60)
  Engine.Application.Quit(3)
end)
)";

TEST(UIScript, AReplayedInputFileClicksAButton) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", kButtonGame);
  const std::string run = "run " + game.Str() + " --headless --loose --fixed-dt 0.05 --frames 100";
  const auto input = game.Write("click.txt",
                                "# a press outside, a move in, then one click on the button\n"
                                "3 click 10 10\n"
                                "5 move 300 600\n"
                                "8 down 360 640\n"
                                "9 up 362 641   # a small slip is still a click\n");
  const auto clicked = orvo::test::RunOrvo(run + " --input " + input.string());
  EXPECT_EQ(clicked.code, 42) << clicked.output;
  EXPECT_NE(clicked.output.find("clicked 1 scale 0"), std::string::npos) << clicked.output;

  // Pressed on the button, released off it: no click.
  const auto missed = game.Write("miss.txt", "8 down 360 640\n9 up 600 1000\n");
  const auto result = orvo::test::RunOrvo(run + " --input " + missed.string());
  EXPECT_EQ(result.code, 3) << result.output;
  EXPECT_EQ(orvo::test::RunOrvo(run).code, 3);
}

TEST(UIScript, ABadInputFileIsRefusedWithItsLine) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "Engine.Application.Quit(0)\n");
  const auto bad = game.Write("bad.txt", "1 move 1 2\n2 fly 3 4\n");
  const auto result =
      orvo::test::RunOrvo("run " + game.Str() + " --headless --loose --input " + bad.string());
  EXPECT_EQ(result.code, 2) << result.output;
  EXPECT_NE(result.output.find("bad.txt:2: unknown command 'fly'"), std::string::npos)
      << result.output;
  const auto missing = orvo::test::RunOrvo("run " + game.Str() + " --headless --loose --input " +
                                           game.Str() + "/none");
  EXPECT_EQ(missing.code, 2) << missing.output;
  EXPECT_NE(missing.output.find("cannot read the input file"), std::string::npos);
}

// Injected input and tweens from Lua: a double click counted on real time while the game is
// paused, key states, a yoyo tween of a value, kill without completing, and a scroll rect.
constexpr const char* kInjectedGame = R"(
local canvas = Engine.GameObject.New('Canvas', 'RectTransform')
canvas:AddComponent('Canvas')
canvas:AddComponent('GraphicRaycaster')
local object = Engine.GameObject.New('B', 'RectTransform')
object.transform:SetParent(canvas.transform, false)
object:AddComponent('Image')
local button = object:AddComponent('Button')
local clicks = 0
local id = button:AddListener(function() clicks = clicks + 1 end)
local values = {}
local yoyo = Engine.Tweens.Float(0, 10, 0.2, function(v) values[#values + 1] = v end)
yoyo:SetEase(Engine.Ease.Linear):SetLoops(2, Engine.LoopType.Yoyo):SetUnscaled(true)
local other = Engine.GameObject.New('Other', 'RectTransform')
local killed = Engine.Tweens.AnchoredX(other.transform, 500, 1)
-- Not the button's own image: the button tints that one by its state.
local image = other:AddComponent('Image')
local faded = false
Engine.Tweens.Color(image, Color.New(1, 0, 0, 0.5), 0.2):SetUnscaled(true):OnComplete(function()
  faded = true
end)
local completed = false
killed:OnComplete(function() completed = true end)
local host = Engine.GameObject.New('test'):AddComponent('LuaCSCoroutine')
local function check(ok, what)
  if not ok then print('failed: ' .. what); Engine.Application.Quit(10) end
end
host:StartRoutine(function()
  Engine.Time.timeScale = 0
  Engine.Input.Click(360, 640)
  Engine.Routine.WaitFrames(1)
  Engine.Input.Click(360, 640)
  Engine.Input.Key('Escape')
  Engine.Routine.WaitFrames(1)
  check(clicks == 2, 'two clicks while paused, got ' .. clicks)
  check(Engine.Input.GetKeyUp('Escape'), 'escape went up')
  check(button:RemoveListener(id), 'listener removed')
  Engine.Routine.WaitFrames(6)
  check(#values == 4 and values[#values] == 0, 'the yoyo ends where it began: ' .. #values)
  check(values[2] == 10, 'the yoyo turned at the end value: ' .. tostring(values[2]))
  check(faded and image.color.g == 0 and image.color.a == 0.5, 'the colour tween ended red')
  killed:Kill()
  check(not killed:IsActive() and not completed, 'killed without completing')
  Engine.Application.Quit(0)
end)
)";

TEST(UIScript, InjectedInputAndTweensFromLua) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", kInjectedGame);
  const auto result =
      orvo::test::RunOrvo("run " + game.Str() + " --headless --loose --fixed-dt 0.1 --frames 50");
  EXPECT_EQ(result.code, 0) << result.output;
  EXPECT_EQ(result.output.find("failed"), std::string::npos) << result.output;
}

}  // namespace
