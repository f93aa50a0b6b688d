/*
 * Exercises the loaders, pools, sets and scene manager from Lua, where the asserts inside the
 * script text are the checks. Bindings are installed before the Lua manager starts, and each chunk
 * goes through a helper that turns a script error into a test failure. Frames are stepped after a
 * chunk to let deferred work finish, and later chunks read the outcome from Lua globals.
 */
#include <gtest/gtest.h>

#include "bindings/Bindings.h"
#include "lua/ScriptError.h"
#include "resources/ResourceFixture.h"
#include "script/LuaManager.h"

namespace {

// The script-facing operations of the resources subsystem, through the real binding layer.
class ResourceScriptTest : public orvo::test::ResourceFixture {
 protected:
  void SetUp() override {
    orvo::bindings::Install();
    Orvo::LuaManager::Instance()->Startup();
  }
  // The failure is recorded without ending the test, so the lines after a failed chunk still run.
  // Only script errors are caught here.
  void Run(const std::string& code) {
    try {
      Orvo::LuaManager::Instance()->run(code);
    } catch (const orvo::lua::ScriptError& e) {
      ADD_FAILURE() << e.what();
    }
  }
};

TEST_F(ResourceScriptTest, LoadersHoldersAndInstantiation) {
  // The holder's count goes 1, 2, 1. Both ways to instantiate give a new object, and the sprite
  // reached through its wrapper equals the one loaded by path.
  Run(R"(
    local rm = Orvo.ResourceManager
    local ref = rm.LoadPrefab('Assets/OVAssets/UI/Panel.tpl', 'GameObject')
    assert(ref.RefCount == 1)
    ref:DecreaseRefCount()
    assert(ref.RefCount == 2, 'DecreaseRefCount raises the count')
    ref:IncreaseRefCount()
    assert(ref.RefCount == 1, 'IncreaseRefCount lowers it')
    local panel = ref.obj:Instantiate()
    assert(panel.name == 'Panel')
    local again = Engine.Object.Instantiate(ref.obj)
    assert(again.name == 'Panel' and again ~= panel)
    local sprite = rm.LoadSprite('UI/icons/gold.png')
    assert(sprite.texture.width == 4)
    assert(rm.LoadSprite('') == nil)
    assert(rm.LoadAsset('Assets/OVBuilder/UI/icons/gold.asset').sprite == sprite)
    assert(rm.LoadAssetBundle('ovassets_ui_panel.tpl.ov', true) ~= nil)
    assert(rm.LoadAssetBundle('nothing.ov', false) == nil)
    assert(rm.LoadAudio('click') == nil)
    rm.LoadPrefabAsync('Assets/OVAssets/UI/Panel.tpl', 'GameObject', function() error('never called') end)
    rm.Instance:checkVersion()
    local held = Orvo.RefObject.Create(sprite)
    assert(held.obj == sprite and held.RefCount == 1)
  )");
  // The callback passed to LoadPrefabAsync raises an error if it runs; these frames give deferred
  // work time to reach it.
  player.Frames(3);
}

TEST_F(ResourceScriptTest, LoadersTakeTheTypeAsANameOrAsItsClass) {
  // In each row the third column is the class expected back, cut out of tostring() between
  // "Engine." and the colon. The same image path gives a Sprite or a Texture2D depending on the
  // type asked for, and a type the bundle lacks gives nil. In the second loop ipairs stops at nil
  // but not at false, so both bad arguments are tried.
  Run(R"(
    local rm = Orvo.ResourceManager
    local cases = {
      {'Assets/OVAssets/UI/Panel.tpl', Engine.GameObject, 'Template'},
      {'Assets/OVAssets/UI/Panel.tpl', Engine.Sprite, nil},
      {'Assets/OVAssets/UI/icons/gold.png', Engine.Sprite, 'Sprite'},
      {'Assets/OVAssets/UI/icons/gold.png', Engine.Texture2D, 'Texture2D'},
      {'Assets/OVBuilder/UI/icons/gold.asset', Engine.OVSpriteObj, 'OVSpriteObj'},
      {'Assets/OVBuilder/UI/icons/gold.asset', 'OVSpriteObj', 'OVSpriteObj'},
    }
    for _, c in ipairs(cases) do
      local ref = rm.LoadPrefab(c[1], c[2])
      local got = ref and tostring(ref.obj):match('^Engine%.(%w+):')
      assert(got == c[3], c[1] .. ' as ' .. tostring(c[2]) .. ': ' .. tostring(got))
    end
    for _, bad in ipairs({{}, false}) do
      local ok, err = pcall(rm.LoadPrefab, 'Assets/OVAssets/UI/Panel.tpl', bad)
      assert(not ok and err:find('invalid arguments to Orvo.ResourceManager.LoadPrefab!', 1, true), err)
    end
    rm.LoadPrefabAsync('Assets/OVAssets/UI/Panel.tpl', Engine.GameObject, function() error('never called') end)
  )");
  player.Frames(3);
}

TEST_F(ResourceScriptTest, PoolsSetsAndScenes) {
  // The names alone and calls are left global on purpose, because the chunks after the frames read
  // them. The rest is local to this chunk.
  Run(R"(
    local pool = Orvo.ObjectPoolManager
    local parent = Engine.GameObject.New('Parent')
    local copy = pool.LoadPrefabAndInstantiate('Assets/OVAssets/UI/Panel.tpl', parent.transform)
    assert(copy.transform.parent == parent.transform)
    assert(pool.LoadPrefabAndInstantiate('Assets/OVAssets/UI/None.tpl', nil) == nil)
    pool.DestoryObj(copy, true)
    alone = Engine.GameObject.New('Alone')
    pool.DestoryObj(alone)

    local set = parent:AddComponent('GameObjectSet')
    local entry = Orvo.GameObjectSet.ObjKey.New()
    entry.key = 'me'
    entry.obj = parent
    set.objs = {entry}
    assert(set:getGameObject('me') == parent)
    assert(set.objs[1].key == 'me')
    set:printAllKeys()

    local sprites = parent:AddComponent('SpriteSet')
    assert(sprites:getSprite('UI/icons/gold.png') ~= nil)
    assert(sprites:getSprite('UI/none.png', false) == nil)

    local scenes = Orvo.SceneManager.Instance
    assert(scenes.LuaCSCoroutine == scenes.LuaCSCoroutine)
    assert(scenes:GetCurScene() == 'Untitled')
    assert(scenes:LoadPrefabAndInstantiate('Assets/OVAssets/UI/Dialog.tpl').name == 'Dialog')
    calls = {}
    scenes:LoadSceneAsync('Untitled', function(what) calls[#calls + 1] = what end)
  )");
  // Six frames cover the destruction at the end of the frame and both callbacks of the scene load.
  player.Frames(6);
  // The Lua variable still holds a value after the object is destroyed, so IsNull is asked instead
  // of comparing with nil.
  Run("assert(IsNull(alone), 'destroyed without isRecovery')");
  Run("assert(calls[1] == 'start' and calls[2] == 'finish' and #calls == 2, table.concat(calls, "
      "','))");
  // This is the output of printAllKeys() for a set with the single key "me".
  EXPECT_EQ(Count(console.Messages(), "me,"), 1);
}

}  // namespace
