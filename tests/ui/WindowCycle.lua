-- One open/close cycle of a script-driven window, for the cycle test and the leak benchmark:
-- cycle(cached, path, animated) opens the window (from the cache, or made as its template would
-- make it: a dimmed closing block, a LuaMonoBehaviour, a button with a click listener),
-- registers the layer's and the listener's callbacks, places it, animates it open and closed
-- and closes it from the closing callback. Animated, the opening (growing) is cut short by the
-- closing (a slide down, 0.3 s), which drops the opening's callback; without, both run at once.
function CsharpNewLuaClass(path)
  return setmetatable({}, {__index = {ondestroy = function() end}})
end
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

function cycle(cached, path, animated)
  local go = Orvo.UIManager.LoadPrefabAndInstantiate(path) or make(cached)
  local layer = go:GetComponent('UILayer')
  layer.layerTween, layer.closeTween = animated and 1 or 0, animated and 2 or 0
  layer:RegisterEvent(function(code) end)
  local button = go.transform:Find('Button').gameObject
  button:GetComponent('UIClickListener'):RegisterEvent(function() end)
  layer:SetParentUIRoot()
  layer:TweenShowWithBlock(function() end)
  layer:TweenCloseWithBlock(function() layer:CloseSelf(path) end)
end
