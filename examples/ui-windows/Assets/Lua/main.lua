-- Windows on layers: a home screen, a dialog with a dimmed block that closes it when tapped, a
-- window nested in the dialog, a toast, a cached dialog shown again, and the pointer
-- listeners. Every window is a template in Assets/OVAssets/UI/Prefabs with a UILayer and a
-- LuaMonoBehaviour whose class (Lua/Game/ui) wires its widgets.
--
-- Script arguments: shots=FOLDER writes a snapshot after each key step of the replayed input
-- (input.txt beside this game) into FOLDER.
local UIManager, UILayer = Orvo.UIManager, Orvo.UILayer
local PREFABS = 'Assets/OVAssets/UI/Prefabs/'

function CsharpNewLuaClass(path)
  return setmetatable({}, require(path))
end

App = {}

-- Opens a window from its template (or the cache): placed by its layer type, or inside
-- `parent`, and animated open.
function App.open(name, parent, onEvent)
  local path = PREFABS .. name .. '.tpl'
  local go = UIManager.LoadPrefabAndInstantiate(path)
  local layer = go:GetComponent('UILayer')
  if onEvent then layer:RegisterEvent(onEvent) end
  if parent then layer:SetParent(parent) else layer:SetParentUIRoot() end
  layer:TweenShowWithBlock(nil)
  return layer, path
end

-- Animates a window closed, then destroys or caches it.
function App.close(layer, path)
  layer:TweenCloseWithBlock(function() layer:CloseSelf(path) end)
end

local dialogsOpened = 0
function App.openDialog()
  dialogsOpened = dialogsOpened + 1
  local layer, path
  layer, path = App.open('Dialog', nil, function(code)
    -- Close (1) comes from a tap on the block; Destoryed (0) when the window is closed.
    if code == UILayer.LayerEventCode.Close then App.close(layer, path) end
  end)
  local from = dialogsOpened > 1 and 'from the cache' or 'from its template'
  layer:GetWidget('count', 'Text').text = ('shown %d times, %s'):format(dialogsOpened, from)
  print(('dialog opened (%d), %s'):format(dialogsOpened, from))
  return layer
end

-- Snapshots at the frames where the replayed input has finished a step.
local shots
for _, a in ipairs(arg or {}) do
  shots = a:match('^shots=(.+)$') or shots
end
local steps = {
  [10] = '01-dialog', [17] = '02-nested', [28] = '03-toast', [40] = '04-home',
  [58] = '05-listeners', [65] = '06-reopened', [71] = '07-closed-again',
}

function Update()
  App.tick(Engine.Time.deltaTime)
  local name = steps[Engine.Time.frameCount]
  if shots and name then Engine.Screen.WriteSnapshot(shots .. '/' .. name .. '.png') end
end
function LateUpdate() end
function FixedUpdate() end

-- Timed work of the windows (the toast's lifetime).
local timers = {}
function App.after(seconds, f)
  timers[#timers + 1] = {left = seconds, f = f}
end
function App.tick(dt)
  for i = #timers, 1, -1 do
    local t = timers[i]
    t.left = t.left - dt
    if t.left <= 0 then
      table.remove(timers, i)
      t.f()
    end
  end
end

-- The frame functions and CsharpNewLuaClass exist now: the looper picks them up.
Orvo.ForLua.startLuaLooper()
App.open('Home')
