-- Script-driven components and the widget hand-over as a game's scripts see them: the window
-- class below is made through CsharpNewLuaClass, loaded with require like any module. In
-- asset-bundle mode the window comes from a packed template; in loose-file mode (no asset
-- loaders) the suite builds its objects itself.
local eq = check.eq
local bundles = Orvo.ConfigManager.IsUseAssetBundle
local WINDOW = 'Assets/OVAssets/UI/Window.tpl'

events = {}
local made = 0
function CsharpNewLuaClass(path)
  made = made + 1
  return setmetatable({n = made}, require(path))
end

local frames = support.frames

-- The events logged since the last call, as one string.
local function drain()
  local text = table.concat(events, ' ')
  events = {}
  return text
end

-- An inactive object with a LuaMonoBehaviour of the window class, set up before it wakes.
local function looseWindow(info)
  local go = Engine.GameObject.New('Loose')
  go:SetActive(false)
  local mono = go:AddComponent('LuaMonoBehaviour')
  eq(mono.luaPath, 'Game.monobehaviour.LuaMonoBehaviour', 'the default class')
  eq(mono.info, '', 'the default info')
  mono.luaPath = 'Game.ui.Window'
  mono.info = info
  return go, mono
end

local suite = {}

function suite.a_beforeTheLooperThereIsNoScriptObject()
  local go, mono = looseWindow('early')
  go:SetActive(true)
  eq(mono.ScriptEnv, nil, 'no bridge yet')
  Orvo.ForLua.startLuaLooper()
  eq(mono.ScriptEnv, nil, 'initialisation is not retried')
  eq(mono:GetLuaTable(), nil, 'GetLuaTable likewise')
  Engine.Object.Destroy(go)
  frames(1)
  eq(drain(), '', 'no event reached a script object')
end

function suite.b_lifeOfAScriptObject()
  local go, mono = looseWindow('loose')
  go:SetActive(true)
  local env = mono.ScriptEnv
  local n = env.n
  eq(drain(), ('initUI%d awake%d onenable%d'):format(n, n, n), 'created and enabled')
  frames(1)
  eq(drain(), 'start' .. n, 'before the first frame')
  eq(mono:GetLuaTable(), env, 'GetLuaTable is ScriptEnv')
  eq(env.__mono, mono, '__mono')
  eq(env.__infos.__mono, 'loose', "the component's info")
  mono.enabled = false
  eq(drain(), 'ondisable' .. n, 'disabled')
  mono:RemoveFromParent()
  mono:RemoveFromParent()
  eq(drain(), 'ondestroy' .. n, 'ondestroy once')
  eq(mono.ScriptEnv, nil, 'released')
  mono.enabled = true
  mono:AttachToParent()
  local fresh = mono.ScriptEnv
  assert(fresh ~= nil and fresh ~= env, 'a fresh script object')
  local m = fresh.n
  eq(drain(), ('initUI%d awake%d onenable%d start%d'):format(m, m, m, m),
     'the fresh object catches up')
  Engine.Object.Destroy(go)
  frames(1)
  eq(drain(), ('ondisable%d ondestroy%d'):format(m, m), 'destroyed')
end

function suite.c_widgetsFromATemplate()
  if not bundles then return end
  local win = Orvo.SceneManager.Instance:LoadPrefabAndInstantiate(WINDOW)
  local ok = win.transform:Find('Ok').gameObject
  local title = win.transform:Find('Title')
  local env = win:GetComponent('LuaMonoBehaviour').ScriptEnv
  eq(env.ok, ok, 'a scene object widget')
  eq(env.title, title, 'a component widget')
  eq(env.dup, title, 'a repeated key: the last record')
  eq(env.__infos.ok, 'confirm', 'an info')
  eq(env.__infos.__mono, 'templated', "the component's info from the template")
  local set = win:GetComponent('UISet')
  eq(set:GetWidget('dup'), ok, 'GetWidget: the first record')
  eq(set:GetInfo('dup'), 'first', 'GetInfo: the first record')
  eq(set:GetInfo('missing'), nil, 'no such key')
  local t = {}
  eq(set:Bind(t), t, 'Bind returns its table')
  eq(t.dup, title, 'Bind: the last record')
  eq(t.gameObject, win, 'gameObject hides the widget of that key')
  eq(t.transform, win.transform, 'transform hides the widget of that key')
  eq(t.__infos, nil, 'no infos')
  local u = set:Bind({}, true)
  eq(u.__infos.dup, 'last', 'infos: the last record')
  eq(u.__infos.gameObject, 'shadowed', 'infos keep every key')
  eq(drain(), ('initUI%d awake%d onenable%d'):format(env.n, env.n, env.n), 'the window woke once')

  -- A live copy's script object names the copy's widgets.
  local copy = Engine.Object.Instantiate(win)
  local copyEnv = copy:GetComponent('LuaMonoBehaviour').ScriptEnv
  eq(copyEnv.ok, copy.transform:Find('Ok').gameObject, "the copy's widget")
  eq(copyEnv.__infos.__mono, 'templated', 'the info is copied')
  Engine.Object.Destroy(win)
  Engine.Object.Destroy(copy)
  frames(1)
  drain()
end

function suite.d_noReferenceLeftAfterAThousandCycles()
  collectgarbage('collect')
  Orvo.LuaMemory.start()
  local before = Orvo.LuaMemory.data.PotentialLeakCount
  for i = 1, 1000 do
    local go
    if bundles then
      go = Orvo.SceneManager.Instance:LoadPrefabAndInstantiate(WINDOW)
    else
      go = looseWindow('cycle')
      go:SetActive(true)
    end
    local mono = go:GetComponent('LuaMonoBehaviour')
    if i % 2 == 0 then
      mono:RemoveFromParent()
      mono:AttachToParent()
    end
    Engine.Object.Destroy(go)
    if i % 100 == 0 then frames(1) end
  end
  frames(1)
  events = {}
  collectgarbage('collect')
  Orvo.LuaMemory.total()
  eq(Orvo.LuaMemory.data.PotentialLeakCount, before, 'potential leaks')
end

return suite
