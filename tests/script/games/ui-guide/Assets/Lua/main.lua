-- A guided tutorial step as a player sees it, drawn twice: first a window with one icon greyed
-- next to its coloured twin ("gray.png"), then the same window under the guide overlay, dimmed
-- but for its "Ok" button, with a cover and a pointer on it ("guide.png"). The pictures go to
-- the folder given after "--" (the render tests compare them with the stored references).
-- With "play" after the folder the game goes on, for an input file to tap the buttons.
local out = arg[1] or '.'
local play = arg[2] == 'play'
local root = Orvo.UIManager.Instance.UIRoot

local function ui(name, parent, x, y, w, h, color)
  local o = Engine.GameObject.New(name, 'RectTransform')
  o.transform:SetParent(parent.transform, false)
  o.transform.anchoredPosition = Vector2(x, y)
  o.transform.sizeDelta = Vector2(w, h)
  if color then o:AddComponent('Image').color = color end
  return o
end

ui('Background', root.normalSet, 0, 0, 720, 1280, Color(0.1, 0.12, 0.18, 1))
local window = ui('Window', root.normalSet, 0, 0, 720, 1280)
local layer = window:AddComponent('UILayer')
local panel = ui('Panel', window, 0, 0, 560, 800, Color(0.85, 0.87, 0.92, 1))
ui('Coin', panel, -160, 200, 120, 120, Color(1, 0.8, 0.1, 1))
ui('Gem', panel, 0, 200, 120, 120, Color(0.1, 0.8, 0.3, 1))
ui('GemGrey', panel, 160, 200, 120, 120, Color(0.1, 0.8, 0.3, 1)):GetComponent('Image'):SetGray(true)
local buttons = ui('Buttons', panel, 0, -250, 560, 120)
local function button(name, x, color)
  local go = ui(name, buttons, x, 0, 220, 90)
  local b = go:AddComponent('Button')
  b.transition = 0  -- the image keeps its own colour
  go:AddComponent('Image').color = color
  b:AddListener(function(go) print(go.name .. ' clicked') end)
end
button('Later', -140, Color(0.5, 0.5, 0.55, 1))
button('Ok', 140, Color(0.2, 0.45, 0.95, 1))

local function guide()
  local overlay = ui('Guide', root.topSet, 0, 0, 720, 1280)
  local dim = ui('Dim', overlay, 0, 0, 720, 1280, Color(0, 0, 0, 0.7))
  local blocker = ui('Blocker', overlay, 0, 0, 720, 1280, Color(0, 0, 0, 0))
  local cover = ui('Cover', overlay, 0, 0, 1, 1, Color(1, 0.9, 0.2, 0.2)):GetComponent('Image')
  cover.raycastTarget = false
  local pointer = ui('Pointer', overlay, 0, 0, 40, 40, Color(1, 0.9, 0.2, 1))
  local helper = overlay:AddComponent('OVGuideHelper')
  helper.blockEvent = blocker:AddComponent('UIBlockEvent')
  helper.blockEvent.rect = window.transform
  helper.highLightArea = dim:AddComponent('UIHighLightArea')
  helper.maskCover = cover
  helper.frameImageRect = pointer.transform
  helper.spaceOfCover = Vector2(20, 20)
  helper:SetBounds(layer, 'Panel/Buttons/Ok', Vector2(0, 90))
  helper.blockEvent:RegisterEvent(function(code) print('guided step done ' .. code) end)
end

Orvo.SceneManager.Instance.LuaCSCoroutine:StartRoutine(function()
  coroutine.yield()
  Engine.Screen.WriteSnapshot(out .. '/gray.png')
  coroutine.yield()
  guide()
  coroutine.yield()
  Engine.Screen.WriteSnapshot(out .. '/guide.png')
  coroutine.yield()
  if not play then Engine.Application.Quit(0) end
end)
