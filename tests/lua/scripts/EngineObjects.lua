-- Engine types for scripts: finding, creating, moving and destroying objects; time,
-- application and screen.
local T = {}

function T.CreateFindAndName()
  local go = Engine.GameObject.New('Hero')
  assert(go.name == 'Hero' and go.activeSelf and go.activeInHierarchy)
  assert(Engine.GameObject.Find('Hero') == go)
  go.name = 'Renamed'
  assert(Engine.GameObject.Find('Hero') == nil and Engine.GameObject.Find('Renamed') == go)
  go:SetActive(false)
  assert(not go.activeSelf and Engine.GameObject.Find('Renamed') == nil)
  assert(Engine.GameObject.New().name == 'New Game Object')
  assert(type(go:GetInstanceID()) == 'number')
end

function T.IdentityAndTableKeys()
  local go = Engine.GameObject.New('Key')
  local t = go.transform
  assert(rawequal(t, go.transform) and rawequal(t.gameObject, go))
  local seen = {[go] = 'yes'}
  assert(seen[Engine.GameObject.Find('Key')] == 'yes')
end

function T.TransformHierarchy()
  local parent = Engine.GameObject.New('Parent').transform
  local a = Engine.GameObject.New('A').transform
  local b = Engine.GameObject.New('B').transform
  a:SetParent(parent)
  b.parent = parent
  assert(parent.childCount == 2 and parent:GetChild(0) == a and parent:GetChild(1) == b)
  assert(parent:GetChild(5) == nil)
  b:SetAsFirstSibling()
  assert(b:GetSiblingIndex() == 0 and a:GetSiblingIndex() == 1)
  assert(parent:Find('A') == a and a.root == parent and a:IsChildOf(parent))
  parent.position = Vector3.New(10, 0, 0)
  assert(a.position == Vector3.New(10, 0, 0))
  a:SetParent(nil, true)
  assert(a.parent == nil and a.position == Vector3.New(10, 0, 0))
end

function T.TranslateMovesAlongTheObjectsOwnAxes()
  local parent = Engine.GameObject.New('Mover parent').transform
  parent.position = Vector3.New(0, 0, 5)
  parent.rotation = Quaternion.Euler(0, 90, 0)
  local t = Engine.GameObject.New('Mover').transform
  t:SetParent(parent, false)
  for _, case in ipairs({
    {turn = 0, step = Vector3.New(1, 0, 0), expect = Vector3.New(0, 0, 4)},
    {turn = -90, step = Vector3.New(1, 0, 0), expect = Vector3.New(1, 0, 5)},
    {turn = 90, step = Vector3.New(0, 0, 2), expect = Vector3.New(0, 0, 3)},
  }) do
    t.localPosition = Vector3.zero
    t.localRotation = Quaternion.Euler(0, case.turn, 0)
    t:Translate(case.step)
    assert(t.position == case.expect, case.turn .. ': ' .. tostring(t.position))
  end
end

function T.ComponentsByName()
  local go = Engine.GameObject.New('Host')
  local host = go:AddComponent('LuaCSCoroutine')
  assert(go:GetComponent('LuaCSCoroutine') == host and host.gameObject == go)
  assert(host.enabled and host.isActiveAndEnabled)
  host.enabled = false
  assert(not host.isActiveAndEnabled)
  local ok, err = pcall(go.AddComponent, go, 'NoSuchType')
  assert(not ok and err:find("no component type named 'NoSuchType'"), err)
  assert(go:GetComponent('Transform') == go.transform)
end

function T.FindAndSearchesBelowAnObject()
  local root = Engine.GameObject.New('Searched')
  local panel = Engine.GameObject.New('Panel')
  local button = Engine.GameObject.New('Button')
  local hidden = Engine.GameObject.New('Hidden')
  panel.transform:SetParent(root.transform)
  button.transform:SetParent(panel.transform)
  hidden.transform:SetParent(panel.transform)
  hidden:SetActive(false)
  local a = root:AddComponent('LuaCSCoroutine')
  local b = button:AddComponent('LuaCSCoroutine')
  local c = hidden:AddComponent('LuaCSCoroutine')
  -- Find walks names below the transform, inactive children included.
  assert(root.transform:Find('Panel/Button') == button.transform)
  assert(root.transform:Find('Panel/Hidden') == hidden.transform)
  assert(root.transform:Find('Panel/Nobody') == nil and root.transform:Find('Button') == nil)
  for _, case in ipairs({
    {found = root:GetComponentsInChildren('LuaCSCoroutine'), expect = {a, b}},
    {found = root:GetComponentsInChildren('LuaCSCoroutine', true), expect = {a, b, c}},
    {found = panel.transform:GetComponentsInChildren('LuaCSCoroutine', true), expect = {b, c}},
    {found = root:GetComponentsInChildren('Transform'), expect = {root.transform, panel.transform, button.transform}},
    {found = root:GetComponentsInChildren('Nothing', true), expect = {}},
  }) do
    assert(#case.found == #case.expect, #case.found)
    for i, want in ipairs(case.expect) do assert(case.found[i] == want, i) end
  end
  assert(panel:GetComponentInChildren('LuaCSCoroutine') == b)
  assert(hidden:GetComponentInChildren('LuaCSCoroutine') == nil)
  assert(hidden:GetComponentInChildren('LuaCSCoroutine', true) == c)
  -- FindObjectOfType looks at active objects of the loaded scenes only.
  local only = Engine.GameObject.New('OnlyOne'):AddComponent('SpriteSet')
  assert(Engine.Object.FindObjectOfType('SpriteSet') == only)
  only.gameObject:SetActive(false)
  assert(Engine.Object.FindObjectOfType('SpriteSet') == nil)
end

function T.EulerAnglesInDegrees()
  local parent = Engine.GameObject.New('Turned parent').transform
  local t = Engine.GameObject.New('Turned').transform
  t:SetParent(parent, false)
  parent.eulerAngles = Vector3.New(0, 90, 0)
  t.localEulerAngles = Vector3.New(0, 45, 0)
  local function near(a, b) return (a - b).magnitude < 1e-3 end
  assert(near(parent.eulerAngles, Vector3.New(0, 90, 0)), tostring(parent.eulerAngles))
  assert(near(t.localEulerAngles, Vector3.New(0, 45, 0)), tostring(t.localEulerAngles))
  assert(near(t.eulerAngles, Vector3.New(0, 135, 0)), tostring(t.eulerAngles))
  assert(t.localRotation == Quaternion.Euler(0, 45, 0))
  t.eulerAngles = Vector3.New(30, 0, 0)
  assert(near(t.eulerAngles, Vector3.New(30, 0, 0)) and t.rotation == Quaternion.Euler(30, 0, 0))
  assert(near(t.localEulerAngles, (Quaternion.Inverse(parent.rotation) * t.rotation).eulerAngles))
end

function T.DestroyIsDeferredAndLeavesNullProxies()
  local go = Engine.GameObject.New('Doomed')
  local t = go.transform
  Engine.Object.Destroy(go)
  assert(not IsNull(go))  -- gone at the end of the frame
  StepFrames(1)
  assert(IsNull(go) and IsNull(t))
  local ok, err = pcall(function() return go.name end)
  assert(not ok and err:find('attempt to use a destroyed GameObject'), err)
  ok, err = pcall(t.SetParent, t, nil)
  assert(not ok and err:find('attempt to use a destroyed Transform'), err)
  Engine.Object.Destroy(go)  -- a second destroy of a dead object is ignored
  assert(IsNull(nil) and not IsNull({}))
end

function T.DestroyedObjectsPassedAsArgumentsRaiseAndNilStaysNil()
  local parent = Engine.GameObject.New('Kept parent').transform
  local c = Engine.GameObject.New('Kept child').transform
  c:SetParent(parent)
  local gone = Engine.GameObject.New('Gone').transform
  Engine.Object.Destroy(gone.gameObject)
  StepFrames(1)
  for _, call in ipairs({
    function() c:SetParent(gone) end,
    function() c:SetParent(gone, false) end,
    function() c.parent = gone end,
    function() return c:IsChildOf(gone) end,
  }) do
    local ok, err = pcall(call)
    assert(not ok and err:find('attempt to use a destroyed Transform'), err)
  end
  assert(c.parent == parent and c:IsChildOf(parent) and not c:IsChildOf(nil))
  c:SetParent(nil)
  assert(c.parent == nil)
end

function T.InstantiateCopiesTheTree()
  local original = Engine.GameObject.New('Original')
  local child = Engine.GameObject.New('Child')
  child.transform:SetParent(original.transform)
  child.transform.localPosition = Vector3.New(0, 1, 0)
  original:AddComponent('LuaCSCoroutine')
  local copy = Engine.Object.Instantiate(original)
  assert(copy ~= original and copy.name == 'Original')
  assert(copy.transform.childCount == 1)
  assert(copy.transform:GetChild(0).localPosition == Vector3.New(0, 1, 0))
  assert(copy:GetComponent('LuaCSCoroutine') ~= nil)
  local under = Engine.Object.Instantiate(child, original.transform)
  assert(under.transform.parent == original.transform)
  original.transform.position = Vector3.New(5, 0, 0)
  local kept = Engine.Object.Instantiate(child, original.transform, true)
  assert(kept.transform.parent == original.transform and kept.transform.position == child.transform.position)
end

function T.InstantiateOfAComponentGivesTheCopysComponent()
  local parent = Engine.GameObject.New('Turned')
  parent.transform.rotation = Quaternion.Euler(0, 90, 0)
  local original = Engine.GameObject.New('Inner')
  original.transform:SetParent(parent.transform)
  original.transform.localPosition = Vector3.New(0, 0, 2)
  local first = original:AddComponent('LuaCSCoroutine')
  local second = original:AddComponent('LuaCSCoroutine')
  for _, case in ipairs({
    {source = original.transform, kind = 'Transform'},
    {source = first, kind = 'LuaCSCoroutine', first = true},
    {source = second, kind = 'LuaCSCoroutine', first = false},
  }) do
    local copy = Engine.Object.Instantiate(case.source)
    assert(tostring(copy):find('^[%w.]*' .. case.kind), tostring(copy))
    assert(copy ~= case.source and copy.gameObject ~= original and copy.transform.parent == nil)
    -- A root copy stands where the original stands in the world, turned as it is.
    assert(copy.transform.position == original.transform.position, tostring(copy.transform.position))
    assert(copy.transform.rotation == original.transform.rotation)
    if case.first ~= nil then
      assert((copy.gameObject:GetComponent('LuaCSCoroutine') == copy) == case.first)
    end
  end
end

function T.KeptObjectsAndObjectsWithAComponent()
  local kept = Engine.GameObject.New('Kept')
  local child = Engine.GameObject.New('KeptChild')
  child.transform:SetParent(kept.transform)
  Engine.Object.DontDestroyOnLoad(child:AddComponent('LuaCSCoroutine'))  -- a child: nothing
  Engine.Object.DontDestroyOnLoad(kept)
  assert(Engine.GameObject.Find('Kept') == kept and child.transform.parent == kept.transform)
  local ok, err = pcall(Engine.Object.DontDestroyOnLoad, nil)
  assert(not ok and err:find('DontDestroyOnLoad needs a GameObject'), err)
  local ui = Engine.GameObject.New('Panel', 'RectTransform')
  assert(ui.transform.anchorMin ~= nil and tostring(ui.transform):find('RectTransform'))
  assert(Engine.GameObject.New('Plain', 'Transform').transform.anchorMin == nil)
  local host = Engine.GameObject.New('Host', 'LuaCSCoroutine')
  assert(host:GetComponent('LuaCSCoroutine') ~= nil)
  ok, err = pcall(Engine.GameObject.New, 'X', 'NoSuchType')
  assert(not ok and err:find("no component type named 'NoSuchType'"), err)
end

function T.TimeApplicationScreen()
  local frame = Engine.Time.frameCount
  StepFrames(2)
  assert(Engine.Time.frameCount == frame + 2)
  assert(math.abs(Engine.Time.deltaTime - 0.1) < 1e-6)
  Engine.Time.timeScale = 0.5
  StepFrames(1)
  assert(math.abs(Engine.Time.deltaTime - 0.05) < 1e-6 and math.abs(Engine.Time.unscaledDeltaTime - 0.1) < 1e-6)
  Engine.Time.timeScale = 1
  local ok = pcall(function() Engine.Time.frameCount = 3 end)
  assert(not ok)
  -- A scale that is no finite number is refused and the scale stays; below 0 means stopped.
  for _, bad in ipairs({0 / 0, math.huge, -math.huge}) do
    local refused, err = pcall(function() Engine.Time.timeScale = bad end)
    assert(not refused and err:find('finite'), tostring(bad))
    assert(Engine.Time.timeScale == 1)
  end
  Engine.Time.timeScale = -2
  assert(Engine.Time.timeScale == 0)
  Engine.Time.timeScale = 1
  assert(Engine.Application.dataPath:find('Assets$'))
  assert(Engine.Application.platform == Engine.RuntimePlatform.DesktopEditor)
  assert(Engine.Application.platformName == 'editor' and Engine.Application.isEditor)
  Engine.Application.targetFrameRate = 30
  assert(Engine.Application.targetFrameRate == 30)
  assert(Engine.Screen.width > 0 and Engine.Screen.height > 0)
  Engine.Screen.sleepTimeout = -1
  assert(Engine.Screen.sleepTimeout == -1)
  ok = pcall(Engine.Screen.SetResolution, 0, 10)
  assert(not ok)
end

function T.RectTransformValues()
  local go = Engine.GameObject.New('ui')
  assert(go.transform.anchorMin == nil)  -- a plain transform has no rect values
  local rt = Engine.GameObject.New('panel', 'RectTransform').transform
  rt.anchorMin = Vector2.New(0, 0)
  rt.anchorMax = Vector2.New(1, 1)
  rt.sizeDelta = Vector2.New(-20, -10)
  rt.anchoredPosition = Vector2.New(5, 6)
  assert(rt.anchorMin == Vector2.New(0, 0) and rt.anchorMax == Vector2.New(1, 1))
  assert(rt.sizeDelta == Vector2.New(-20, -10) and rt.anchoredPosition == Vector2.New(5, 6))
  assert(#rt:GetWorldCorners() == 4 and rt.rect ~= nil)
  assert(rt.childCount == 0 and rt.gameObject.name == 'panel')  -- a Transform as well
  for _, name in ipairs({'Transform', 'RectTransform'}) do
    assert(rt.gameObject:GetComponent(name) == rt, name)
  end
  rt.pivot = Vector2.New(0, 1)
  local holder = Engine.GameObject.New('holder', 'RectTransform').transform
  local copy = Engine.Object.Instantiate(rt.gameObject, holder, false).transform
  assert(copy ~= rt and copy.parent == holder)
  for _, field in ipairs({'anchorMin', 'anchorMax', 'pivot', 'sizeDelta', 'anchoredPosition'}) do
    assert(copy[field] == rt[field], field)
  end
end

function T.BuiltinModulesAndLuaJitLibraries()
  assert(type(bit.band) == 'function' and type(jit.version) == 'string' and type(ffi) == 'nil')
  assert(type(require('ffi').new) == 'function')
  local json = require 'rapidjson'
  assert(type(json.encode) == 'function')
end

return T
