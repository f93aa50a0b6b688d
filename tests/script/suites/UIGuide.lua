-- Guided steps, screen fitting and the widget helpers as a game's scripts see them, on the
-- built-in UIRoot (a camera canvas seen through the camera tagged "UICamera"). The runner
-- (UIGuideSuiteTest.cpp) runs it on three screen shapes with --screen.
local eq = check.eq
local UIExtension = Orvo.UIExtension
local suite = {}

local frames = support.frames

local root = Orvo.UIManager.Instance.UIRoot
local canvas = root.canvas
local camera = canvas.worldCamera

local function ui(name, parent, x, y, w, h)
  local o = Engine.GameObject.New(name, 'RectTransform')
  o.transform:SetParent(parent.transform, false)
  o.transform.anchoredPosition = Vector2(x, y)
  o.transform.sizeDelta = Vector2(w, h)
  return o
end

-- Where the pointer must go to hit a point of an object's rectangle (window-local point).
local function screenAt(object, x, y)
  local world = object.transform:TransformPoint(Vector3(x, y, 0))
  return Engine.RectTransformUtility.WorldToScreenPoint(camera, world)
end

local function tap(p)
  Engine.Input.Click(p.x, p.y)
  frames(1)
end

-- What each screen shape gets: the scaler's match, the canvas scale factor, the side bars'
-- width and which bars show.
local shapes = {
  ['720x1280'] = {match = 0, scale = 1, side = 0, vertical = true},
  ['1080x2400'] = {match = 0, scale = 1.5, side = 0, vertical = true},
  ['1536x2048'] = {match = 1, scale = 1.6, side = 192, vertical = false},
}

function suite.a_screenFitting()
  local shape = shapes[Engine.Screen.width .. 'x' .. Engine.Screen.height]
  assert(shape, 'a screen shape of the table')
  frames(1)
  local scaler = canvas.gameObject:GetComponent('CanvasScaler')
  eq(scaler.matchWidthOrHeight, shape.match, 'match')
  assert(math.abs(canvas.scaleFactor - shape.scale) < 1e-4, 'scale factor ' .. canvas.scaleFactor)
  assert(canvas.gameObject:GetComponent('CanvasScalerMatch') ~= nil, 'the fitting is on the canvas')
  local function bar(holder, name)
    local t = Engine.GameObject.Find(holder).transform:Find(name)
    return t.gameObject:GetComponent('Image'), t
  end
  for _, name in ipairs({'Top', 'Bottom'}) do
    eq(bar('FitCanvasV', name).enabled, shape.vertical, name .. ' bar')
  end
  for _, name in ipairs({'Left', 'Right'}) do
    local image, t = bar('FitCanvasH', name)
    eq(image.enabled, not shape.vertical, name .. ' bar')
    assert(math.abs(t.sizeDelta.x - shape.side) < 1e-3, name .. ' width ' .. t.sizeDelta.x)
  end

  -- A window's block is as tall as the screen in design units (from bundles only).
  if Orvo.ConfigManager.IsUseAssetBundle then
    local path = 'Assets/OVAssets/UI/Prefabs/Blocked.tpl'
    local go = Orvo.UIManager.LoadPrefabAndInstantiate(path)
    local layer = go:GetComponent('UILayer')
    layer:SetParentUIRoot()
    layer:TweenShowWithBlock(function() end)
    local panel = go.transform:Find('_UIBLOCK_GRAY_')
    assert(panel ~= nil, 'a dimmed block')
    local height = math.max(1280, 720 * Engine.Screen.height / Engine.Screen.width)
    assert(math.abs(panel.sizeDelta.y - height) < 1e-3, 'block height ' .. panel.sizeDelta.y)
    layer:CloseSelf(path)
  end

  -- An element fitted to the screen when it is created (its fields set while inactive).
  local element = ui('Header', root.normalSet, 0, 600, 720, 80)
  element:SetActive(false)
  local extend = element:AddComponent('OVExtendScreen')
  eq(extend.extendDir, Orvo.OVExtendScreen.ExtendDir.Top, 'default direction')
  eq(extend.designWidth, 720, 'design width')
  check.fails(function() extend.extendDir = 9 end, 'extendDir is 0..5')
  element:SetActive(true)
  local extra = math.max(0, 720 * Engine.Screen.height / Engine.Screen.width - 1280) / 2
  assert(math.abs(element.transform.localPosition.y - (600 + extra)) < 1e-3, 'moved up')
  Engine.Object.Destroy(element)
end

function suite.b_widgetHelpersOnTheWidgets()
  local box = ui('Box', root.normalSet, 0, 0, 10, 10)
  local image = box:AddComponent('Image')
  image.color = Color(0.25, 0.5, 1, 1)
  image:SetAlpha(0.5)
  eq(image.color.a, 0.5, 'alpha')
  eq(image.color.b, 1, 'blue kept')
  image:SetSize(Vector2(30, 40))
  eq(box.transform.sizeDelta, Vector2(30, 40), 'image size')
  image:SetGray(true)
  eq(image.material.shader.name, 'UI/DefaultGray', 'grey material')
  local other = ui('Other', root.normalSet, 0, 0, 10, 10):AddComponent('Image')
  UIExtension.SetGray(other, true)
  eq(other.material, image.material, 'one shared grey material')
  image:SetGray(false)
  eq(image.material, nil, 'back to the default material')
  image:SetSprite('UI/icon.png')
  -- Sprites come from bundles: in loose-file mode there is none.
  eq(image.sprite ~= nil, Orvo.ConfigManager.IsUseAssetBundle, 'a sprite through the sprite set')
  image:SetSprite('UI/none.png')
  eq(image.sprite, nil, 'no such sprite')

  local label = ui('Label', root.normalSet, 0, 0, 10, 10):AddComponent('Text')
  label:SetText('你好')
  eq(label.text, '你好', 'text')
  label:SetAlpha(0.25)
  eq(label.color.a, 0.25, 'text alpha')
  UIExtension.SetSize(label, Vector2(5, 6))
  eq(label.transform.sizeDelta, Vector2(5, 6), 'static form')
  box.transform:SetSizeY(12)
  eq(box.transform.sizeDelta, Vector2(30, 12), 'height only')

  box:SetPos(Vector2(7, 8))
  box:SetPosX(1)
  box:SetPosY(2)
  eq(box.transform.anchoredPosition, Vector2(1, 2), 'positions')
  box:SetWidgetPos(Vector2(3, 4))
  eq(box.transform.anchoredPosition, Vector2(3, 4), 'widget position')
  box:SetSiblingIndex(0)
  eq(box.transform:GetSiblingIndex(), root.normalSet.childCount - 1, 'always ends last')
  label.gameObject:SetAsLastSibling()
  eq(label.transform:GetSiblingIndex(), root.normalSet.childCount - 1, 'last')
  check.fails(function() UIExtension.SetAlpha(nil, 1) end, 'UIExtension needs a live object')

  local ok = ui('Ok', root.normalSet, 0, 0, 10, 10)
  local button = ok:AddComponent('Button')
  local got = {}
  local id = button:AddListener(function(go) got[#got + 1] = go end)
  assert(type(id) == 'number', 'an id for RemoveListener')
  button:Invoke()
  eq(got[1], ok, 'the listener gets the button object')
  button:RemoveAllListeners()
  button:Invoke()
  eq(#got, 1, 'removed')
  for _, o in ipairs({box, other.gameObject, label.gameObject, ok}) do Engine.Object.Destroy(o) end
  frames(1)
end

-- A window with the widget "Panel/Row/Ok" and over it the guide overlay.
local function guidedWindow()
  local window = ui('GuideWindow', root.normalSet, 0, 0, 720, 1280)
  local layer = window:AddComponent('UILayer')
  local panel = ui('Panel', window, 10, 20, 400, 600)
  local row = ui('Row', panel, 0, 30, 400, 100)
  local ok = ui('Ok', row, 10, 0, 120, 60)
  ok:AddComponent('Image')
  local button = ok:AddComponent('Button')
  local overlay = ui('Guide', root.topSet, 0, 0, 720, 1280)
  local dim = ui('Dim', overlay, 0, 0, 720, 1280)
  dim:AddComponent('Image').color = Color(0, 0, 0, 0.7)
  local highlight = dim:AddComponent('UIHighLightArea')
  local blocker = ui('Blocker', overlay, 0, 0, 720, 1280)
  blocker:AddComponent('Image').color = Color(0, 0, 0, 0)
  local pass = blocker:AddComponent('UIBlockEvent')
  pass.rect = window.transform
  -- The cover lies over the widget: it must let the pointer through to the blocker.
  local cover = ui('Cover', overlay, 0, 0, 1, 1):AddComponent('Image')
  cover.raycastTarget = false
  local frame = ui('Frame', overlay, 0, 0, 16, 16)
  local guide = overlay:AddComponent('OVGuideHelper')
  guide.blockEvent = pass
  guide.highLightArea = highlight
  guide.maskCover = cover
  guide.frameImageRect = frame.transform
  guide.spaceOfCover = Vector2(20, 20)
  return {window = window, layer = layer, ok = ok, button = button, overlay = overlay,
          pass = pass, cover = cover, frame = frame, guide = guide, highlight = highlight}
end

function suite.c_aGuidedStep()
  local g = guidedWindow()
  local clicks, done = 0, {}
  g.button:AddListener(function() clicks = clicks + 1 end)
  g.pass:RegisterEvent(function(code) done[#done + 1] = code end)
  g.guide:SetBounds(g.layer, 'Panel/Row/Ok', Vector2(0, 40))
  eq(g.pass.WidgetName, 'Ok', 'the last name of the path')
  local b = g.pass.passBounds
  eq(b.center, Vector3(20, 50, 0), 'the widget centre in the window')
  eq(b.extents, Vector3(60, 30, 0), 'its half size')
  eq(g.cover.transform.sizeDelta, Vector2(140, 80), 'the cover 20 wider and taller')
  eq(g.frame.transform.anchoredPosition, Vector2(20, 90), 'the frame 40 above the centre')
  check.fails(function() g.guide:SetBounds(nil, 'Ok', Vector2(0, 0)) end, 'needs a UILayer')
  frames(1)

  -- Outside the widget nothing passes; on it the button is pressed and the step completes.
  tap(screenAt(g.window, 20 + 61, 50))
  eq(clicks, 0, 'outside')
  assert(g.pass:IsInBounds(screenAt(g.window, 20, 50)), 'the widget centre is inside')
  tap(screenAt(g.window, 20, 50))
  eq(clicks, 1, 'the widget below the blocker was clicked')
  eq(#done, 1, 'one completed step')
  eq(done[1], 0, 'with code 0')
  eq(g.pass.WidgetName, '', 'disarmed')
  tap(screenAt(g.window, 20, 50))
  eq(clicks, 1, 'nothing passes once disarmed')

  -- The click setting and written bounds, through the script API.
  g.guide:SetBounds(g.layer, 'Panel/Row/Ok', Vector2(0, 40))
  g.pass:SetIgnoreClick()
  tap(screenAt(g.window, 20, 50))
  eq(clicks, 1, 'an ignored click is not delivered')
  eq(#done, 2, 'but completes the step')
  g.pass:SetBounds(Bounds.New(Vector3(20, 50, 5), Vector3(120, 60, 0)))
  g.pass.WidgetName = 'Ok'
  g.pass.passBounds = Bounds.New(Vector3(20, 50, 0), Vector3(120, 60, 0))
  tap(screenAt(g.window, 20, 50))
  eq(#done, 2, 'written bounds keep the z of the last SetBounds')
  -- The handlers called by a script with a screen position, as the event system calls them.
  g.guide:SetBounds(g.layer, 'Panel/Row/Ok', Vector2(0, 40))
  local centre = screenAt(g.window, 20, 50)
  g.pass:OnPointerDown(centre)
  g.pass:OnPointerUp(centre)
  eq(#done, 2, 'down and up do not complete')
  g.pass:OnPointerClick(centre)
  eq(clicks, 2, 'the script click reached the widget')
  eq(#done, 3, 'and completed the step')
  g.pass:ResetBounds()
  g.guide:ResetBounds()
  eq(g.cover.transform.sizeDelta, Vector2(20, 20), 'the cover back to the space alone')
  g.pass:Clear()
  Engine.Object.Destroy(g.window)
  Engine.Object.Destroy(g.overlay)
  frames(1)
end

-- A path that names no widget: one error line, the guide reset, the frame at the raw offset,
-- and no tap gets through until the next SetBounds.
function suite.d_aMissingWidget()
  local g = guidedWindow()
  local clicks = 0
  g.button:AddListener(function() clicks = clicks + 1 end)
  g.guide:SetBounds(g.layer, 'Panel/Row/Ok', Vector2(0, 40))
  for _, path in ipairs({'Panel/Gone/Ok', ''}) do
    g.guide:SetBounds(g.layer, path, Vector2(5, 7))
    eq(g.frame.transform.anchoredPosition, Vector2(5, 7), 'the frame at the offset for ' .. path)
    eq(g.cover.transform.sizeDelta, Vector2(20, 20), 'the cover reset for ' .. path)
    eq(g.pass.passBounds.extents, Vector3(0, 0, 0), 'nothing passes for ' .. path)
  end
  eq(g.pass.WidgetName, '', 'an empty path expects an empty name')
  g.guide:SetBounds(g.layer, 'Panel/Gone/Ok', Vector2(5, 7))
  eq(g.pass.WidgetName, 'Ok', 'still expects the named widget')
  frames(1)
  tap(screenAt(g.window, 20, 50))
  eq(clicks, 0, 'no tap completes the step')
  check.fails(function() g.guide:SetBounds(g.layer, nil, Vector2(0, 0)) end, 'SetBounds')
  check.fails(function() g.guide:SetBounds(g.layer, 'Ok', nil) end, 'SetBounds')
  Engine.Object.Destroy(g.window)
  Engine.Object.Destroy(g.overlay)
  frames(1)
end

return suite
