// A thousand open/close cycles of a script-driven window, cached and not, through the real
// script runtime: no script reference and no object is left behind.
#include <gtest/gtest.h>

#include "engine/object/ObjectDB.h"
#include "script/LuaMemory.h"
#include "script/ScriptGame.h"
#include "ui/StandardUIRoot.h"
#include "ui/UIManager.h"

namespace {

// Opens a window (made like a template would, or taken from the cache), registers its
// callbacks, animates it open and closed with a dimmed closing block, and closes it from the
// closing callback; a listener on its content has a callback too.
constexpr const char* kCycle = R"(
function CsharpNewLuaClass(path) return setmetatable({}, {__index = {ondestroy = function() end}}) end
Orvo.ForLua.startLuaLooper()
local function make(cached)
  local go = Engine.GameObject.New('Win', 'RectTransform')
  go:SetActive(false)
  go:AddComponent('Canvas')
  go:AddComponent('GraphicRaycaster')
  go:AddComponent('UIBind')
  local layer = go:AddComponent('UILayer')
  layer.blockType, layer.layerTween, layer.closeTween, layer.isCache = 7, 0, 0, cached
  go:AddComponent('LuaMonoBehaviour').luaPath = 'Game.Win'
  local button = Engine.GameObject.New('Button', 'RectTransform')
  button.transform:SetParent(go.transform, false)
  button:AddComponent('UIClickListener')
  go:SetActive(true)
  return go
end
function cycle(cached, path)
  local go = Orvo.UIManager.LoadPrefabAndInstantiate(path) or make(cached)
  local layer = go:GetComponent('UILayer')
  layer:RegisterEvent(function(code) end)
  go.transform:Find('Button').gameObject:GetComponent('UIClickListener'):RegisterEvent(function() end)
  layer:SetParentUIRoot()
  layer:TweenShowWithBlock(function() end)
  layer:TweenCloseWithBlock(function() layer:CloseSelf(path) end)
end
)";

TEST(UILayerCycle, AThousandCyclesLeaveNoReferenceAndNoObject) {
  orvo::test::ScriptGame game;
  engine::SceneDescription scene;
  scene.name = "LaunchScene";
  scene.roots.push_back(Orvo::StandardUIRoot());
  game.Player().Scenes().LoadDescriptionNow(scene);
  Orvo::UIManager::Instance();
  game.Start();
  game.Run(kCycle);
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "not cached");
    game.Run(std::string("cycle(") + (cached ? "true" : "false") + ", 'ui/win.tpl')");
    game.Frames(2);
    game.Env().FullCollect();
    game.Frames(1);
    const size_t refs = game.Env().HeldReferenceCount();
    const size_t objects = engine::ObjectDB::Current()->Count();
    for (int i = 0; i < 1000; ++i) {
      game.Run(std::string("cycle(") + (cached ? "true" : "false") + ", 'ui/win.tpl')");
      if (i % 100 == 0) game.Frames(1);
    }
    game.Frames(2);
    game.Env().FullCollect();
    game.Frames(1);
    EXPECT_EQ(game.Env().HeldReferenceCount(), refs);
    EXPECT_EQ(game.Env().DeadProxyCount(), 0u);
    EXPECT_EQ(engine::ObjectDB::Current()->Count(), objects);
  }
  EXPECT_TRUE(game.Console().Errors().empty());
  Orvo::LuaMemory::data.reset();
}

}  // namespace
