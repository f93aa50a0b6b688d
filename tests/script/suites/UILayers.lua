-- Windows as a game's scripts see them: the UI manager and its root, placing windows by layer,
-- their animations on virtual time, closing nested windows, hiding, the window cache and the
-- references left after many cycles. The windows come from packed templates (see
-- UILayersSuiteTest.cpp): Dialog (cached, dimmed closing block, slides from the bottom),
-- Inner (Top, nested in the dialog), Toast and Plain (no animation, not cached).
local eq = check.eq
local UILayer, UIManager = Orvo.UILayer, Orvo.UIManager
local Tween = UILayer.LayerTween
local DIALOG = 'Assets/OVAssets/UI/Prefabs/Dialog.tpl'
local INNER = 'Assets/OVAssets/UI/Prefabs/Inner.tpl'
local TOAST = 'Assets/OVAssets/UI/Prefabs/Toast.tpl'
local PLAIN = 'Assets/OVAssets/UI/Prefabs/Plain.tpl'

trace = {}
function CsharpNewLuaClass(path)
  return setmetatable({}, require(path))
end
Orvo.ForLua.startLuaLooper()

local frames = support.frames

local function drain()
  local text = table.concat(trace, ' ')
  trace = {}
  return text
end

local function open(path)
  local go = UIManager.LoadPrefabAndInstantiate(path)
  assert(go ~= nil, 'no window from ' .. path)
  return go, go:GetComponent('UILayer')
end

local suite = {}

function suite.a_theRootAndItsContainers()
  local root = UIManager.Instance.UIRoot
  assert(root ~= nil, 'the built-in launch scene has a UIRoot')
  eq(root.normalSet.name, 'normalSet', 'normal')
  eq(root.topSet.name, 'topSet', 'top')
  eq(root.toastSet.name, 'toastSet', 'toast')
  eq(root.cacheSet.name, 'cacheSet', 'cache')
  eq(root.canvas.worldCamera.tag, 'UICamera', 'the UI camera')
  assert(root.normalSet:GetSiblingIndex() < root.topSet:GetSiblingIndex(), 'normal below top')
  assert(root.topSet:GetSiblingIndex() < root.toastSet:GetSiblingIndex(), 'top below toast')
  assert(UIManager.Instance.SpriteSet ~= nil, 'the sprite set')
  eq(UILayer.LayerType.Toast, 2, 'layer types are numbers')
  eq(Orvo.UIBlock.BlockType.CLOSE, 4, 'block flags are numbers')
  eq(UILayer.LayerEventCode.Destoryed, 0, 'event codes are numbers')
end

function suite.b_placedByLayerTypeAndOutOfRangeStaysPut()
  local root = UIManager.Instance.UIRoot
  local toast, toastLayer = open(TOAST)
  eq(toastLayer.layerType, 2, 'authored type')
  toastLayer:SetParentUIRoot()
  eq(toast.transform.parent, root.toastSet, 'a toast')
  local plain, layer = open(PLAIN)
  local holder = Engine.GameObject.New('Holder', 'RectTransform')
  plain.transform:SetParent(holder.transform, false)
  plain.transform.anchoredPosition = Vector2(50, 60)
  layer.layerType = 7
  layer:SetParentUIRoot()
  eq(plain.transform.parent, holder.transform, 'type 7 keeps the parent')
  eq(plain.transform.anchoredPosition.x, 0, 'but the rect is reset')
  layer.layerType = -1
  layer:SetParentUIRoot()
  eq(plain.transform.parent, holder.transform, 'type -1 keeps the parent')
  layer:CloseSelf(PLAIN)
  toastLayer:CloseSelf(TOAST)
  Engine.Object.Destroy(holder)
  frames(1)
  drain()
end

function suite.c_animationsOnVirtualTime()
  local go, layer = open(DIALOG)
  eq(layer.layerTween, Tween.FROMBOTTOM, 'authored opening')
  layer:SetParentUIRoot()
  local calls = {}
  layer:TweenShowWithBlock(function() calls[#calls + 1] = 'open' end)
  eq(go.transform.anchoredPosition.y, -1280, 'starts below')
  assert(layer.curTweener ~= nil, 'an animation runs')
  local block = go.transform:GetChild(0)
  eq(block.name, '_UIBLOCK_GRAY_', 'the dimmed block first')
  frames(1)
  local y = go.transform.anchoredPosition.y
  assert(y > -1280 and y < 0, 'moving: ' .. y)
  eq(block.anchoredPosition.y, -y, 'the block stays still on screen')
  frames(3)
  eq(table.concat(calls, ' '), 'open', 'opened after 0.3 s')
  eq(layer.curTweener, nil, 'no animation left')
  -- A new animation while one runs: only the new callback.
  layer:TweenCloseWithBlock(function() calls[#calls + 1] = 'close' end)
  eq(block.gameObject.activeSelf, false, 'the block hides as the window closes')
  frames(1)
  layer:TweenShowWithBlock(function() calls[#calls + 1] = 'again' end)
  frames(5)
  eq(table.concat(calls, ' '), 'open again', 'the closing callback never ran')
  layer.isCache = false
  layer:CloseSelf(DIALOG)
  frames(1)
  drain()
end

function suite.d_closingNestedWindowsTellsBothScriptsOuterFirst()
  local outer, outerLayer = open(DIALOG)
  local inner, innerLayer = open(INNER)
  outerLayer.isCache = false
  outerLayer:SetParentUIRoot()
  innerLayer:SetParent(outerLayer)
  eq(inner.transform.parent, outer.transform, 'nested')
  local heard = {}
  outerLayer:RegisterEvent(function(code) heard[#heard + 1] = 'outer' .. code end)
  innerLayer:RegisterEvent(function(code)
    heard[#heard + 1] = 'inner' .. code
    -- Still registered while the removal pass runs: nothing is cleared yet.
    outerLayer:SendEvent(UILayer.LayerEventCode.Close)
  end)
  drain()
  outerLayer:CloseSelf(DIALOG)
  eq(table.concat(heard, ' '), 'outer0 inner0 outer1', 'Destoryed to both, outer first')
  eq(drain(), 'ondestroy:Dialog ondestroy:Inner', 'the script objects end, outer first')
  outerLayer:SendEvent(UILayer.LayerEventCode.Close)
  eq(#heard, 3, 'cleared afterwards')
  frames(1)
  assert(IsNull(inner), 'destroyed with the outer window')
end

function suite.e_hideSelfKeepsTheWindowVisible()
  local go, layer = open(PLAIN)
  layer:SetParentUIRoot()
  local raycaster = go:GetComponent('GraphicRaycaster')
  local canvas = go:GetComponent('Canvas')
  local fx = go.transform:Find('Fx').gameObject
  layer:HideSelf()
  eq(go.activeSelf, true, 'still active')
  eq(canvas.enabled, true, 'still drawn')
  eq(raycaster.enabled, false, 'no input')
  eq(fx.activeSelf, false, 'effects off')
  layer:ReShowSelf()
  eq(raycaster.enabled, true, 'input back')
  eq(fx.activeSelf, true, 'effects back')
  layer:SetCanvas(false)
  eq(canvas.enabled, false, 'SetCanvas switches drawing')
  layer:CloseSelf(PLAIN)
  frames(1)
  drain()
end

function suite.f_theCache()
  local first, layer = open(DIALOG)
  layer:SetParentUIRoot()
  layer:CloseSelf(DIALOG)
  eq(first.activeSelf, false, 'cached and inactive')
  eq(first.transform.parent, UIManager.Instance.UIRoot.cacheSet, 'under the cache')
  local again = UIManager.LoadPrefabAndInstantiate(DIALOG)
  eq(again, first, 'the cached window comes back')
  eq(again.activeSelf, true, 'active again')
  eq(again.transform.parent, UIManager.Instance.UIRoot.cacheSet, 'not moved by the cache')
  local fresh = UIManager.LoadPrefabAndInstantiate(DIALOG)
  assert(fresh ~= first, 'the second open loads a fresh copy')
  -- A duplicate add: logged, the newer window left active under the cache, the entry kept.
  UIManager.Instance:AddToCache(DIALOG, first.transform)
  UIManager.Instance:AddToCache(DIALOG, fresh.transform)
  eq(fresh.activeSelf, true, 'the duplicate stays active')
  eq(UIManager.Instance:getFromUICache(DIALOG), first, 'the entry keeps the first')
  local handed
  UIManager.LoadPrefabAndInstantiate(TOAST, function(go) handed = go end)
  assert(handed ~= nil, 'the callback form hands the window over')
  local called = false
  UIManager.LoadPrefabAndInstantiate('Assets/OVAssets/UI/Prefabs/Missing.tpl',
                                     function() called = true end)
  eq(called, false, 'no template: no call')
  eq(UIManager.LoadPrefabAndInstantiate('Assets/OVAssets/UI/Prefabs/Missing.tpl'), nil, 'nil')
  for _, go in ipairs({first, fresh, handed}) do Engine.Object.Destroy(go) end
  frames(1)
  drain()
end

-- After many open/close cycles of a window, cached and not, no script reference is left.
function suite.g_noReferenceLeftAfterAThousandCycles()
  collectgarbage('collect')
  frames(1)
  Orvo.LuaMemory.start()
  local before = Orvo.LuaMemory.data.PotentialLeakCount
  for _, path in ipairs({DIALOG, PLAIN}) do
    for i = 1, 1000 do
      local go, layer = open(path)
      layer.layerTween, layer.closeTween = Tween.NONE, Tween.NONE
      layer:RegisterEvent(function(code) end)
      layer:SetParentUIRoot()
      layer:TweenShowWithBlock(function() end)
      layer:TweenCloseWithBlock(function() layer:CloseSelf(path) end)
      if i % 100 == 0 then frames(1) end
    end
  end
  -- The last cached dialog goes too, so that every window of the test is gone.
  Engine.Object.Destroy(UIManager.Instance:getFromUICache(DIALOG))
  frames(2)
  collectgarbage('collect')
  frames(1)
  Orvo.LuaMemory.total()
  eq(Orvo.LuaMemory.data.PotentialLeakCount, before, 'potential leaks')
  drain()
end

-- A script told Destoryed that closes its window again, and one that raises: either way each
-- script hears Destoryed once, the window is cached or destroyed once, and an error reaches the
-- caller only after that.
function suite.h_aCloseFromInsideTheCloseOrARaisingScriptStillCloses()
  local outer, outerLayer = open(DIALOG)
  local _, innerLayer = open(INNER)
  outerLayer:SetParentUIRoot()
  innerLayer:SetParent(outerLayer)
  local heard = {}
  outerLayer:RegisterEvent(function(code)
    heard[#heard + 1] = 'outer' .. code
    outerLayer:CloseSelf(DIALOG)
  end)
  innerLayer:RegisterEvent(function(code) heard[#heard + 1] = 'inner' .. code end)
  drain()
  outerLayer:CloseSelf(DIALOG)
  eq(table.concat(heard, ' '), 'outer0 inner0', 'told once each')
  eq(drain(), 'ondestroy:Dialog ondestroy:Inner', 'both script objects end')
  eq(UIManager.Instance:getFromUICache(DIALOG), outer, 'cached once')
  Engine.Object.Destroy(outer)
  local plain, layer = open(PLAIN)
  layer:SetParentUIRoot()
  layer:RegisterEvent(function() error('raised by the window script') end)
  check.fails(function() layer:CloseSelf(PLAIN) end, 'raised by the window script')
  eq(drain(), 'ondestroy:Plain', 'its script object still ends')
  frames(1)
  assert(IsNull(plain), 'and the window is destroyed')
end

-- Closing straight from the opening callback: that closing animation is the running one, so
-- opening again kills it and its callback never runs.
function suite.i_anAnimationStartedFromACallbackIsTheRunningOne()
  local go, layer = open(DIALOG)
  layer.isCache = false
  layer:SetParentUIRoot()
  local calls = {}
  layer:TweenShowWithBlock(function()
    calls[#calls + 1] = 'open'
    layer:TweenCloseWithBlock(function() calls[#calls + 1] = 'close' end)
  end)
  frames(4)
  assert(layer.curTweener ~= nil, 'the closing animation is held')
  layer:TweenShowWithBlock(function() calls[#calls + 1] = 'open again' end)
  frames(5)
  eq(table.concat(calls, ' '), 'open open again', 'the killed close never called back')
  eq(go.transform.anchoredPosition.y, 0, 'open')
  layer:CloseSelf(DIALOG)
  frames(1)
  drain()
end

-- Bad arguments raise errors that say what was wrong, and leave the window usable.
function suite.j_badArgumentsRaise()
  local go, layer = open(PLAIN)
  local bare = Engine.GameObject.New('Bare', 'RectTransform'):AddComponent('UILayer')
  local cases = {
    {function() UIManager.LoadPrefabAndInstantiate(nil) end, 'invalid arguments'},
    {function() UIManager.LoadPrefabAndInstantiate(PLAIN, 5) end, 'invalid arguments'},
    {function() UIManager.Instance:AddToCache(PLAIN, nil) end, 'needs a window'},
    {function() layer:SetParent(nil) end, 'needs a layer'},
    {function() layer:SetParent(layer) end, 'to itself'},
    {function() layer:RegisterEvent(3) end, 'invalid arguments'},
    {function() layer:SendEvent(nil) end, 'invalid arguments'},
    {function() layer:TweenShowWithBlock(3) end, 'invalid arguments'},
    {function() layer.layerType = 2 ^ 40 end, 'out of range'},
    {function() layer:CloseSelf(nil) end, 'invalid arguments'},
    {function() bare:GetWidget('panel', '') end, 'has no UIBind'},
  }
  for _, c in ipairs(cases) do check.fails(c[1], c[2]) end
  layer:SetParentUIRoot()
  eq(layer:GetWidget('panel', ''), go.transform:Find('Panel').gameObject, 'still usable')
  layer:CloseSelf(PLAIN)
  Engine.Object.Destroy(bare.gameObject)
  frames(1)
  drain()
end

return suite
