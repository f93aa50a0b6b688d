-- The drawing half of the UI toolkit as scripts use it: canvases, graphics, geometry, materials.
local T = {}

local function ui(name, parent, x, y, w, h)
  local o = Engine.GameObject.New(name, 'RectTransform')
  if parent then o.transform:SetParent(parent.transform, false) end
  o.transform.anchoredPosition = Vector2(x, y)
  o.transform.sizeDelta = Vector2(w, h)
  return o
end

local root = ui('Canvas', nil, 0, 0, 720, 1280)
local canvas = root:AddComponent('Canvas')

function T.canvas_and_scaler()
  check.eq(canvas.renderMode, Engine.RenderMode.ScreenSpaceOverlay, 'render mode')
  check.eq(canvas.isRootCanvas, true, 'root canvas')
  local scaler = root:AddComponent('CanvasScaler')
  scaler.uiScaleMode = 1
  scaler.referenceResolution = Vector2(360, 640)
  coroutine.yield()  -- the next frame fits the canvas
  check.eq(canvas.scaleFactor, 2, 'scale factor of 720x1280 against 360x640')
  check.fails(function() scaler.referenceResolution = Vector2(0, 1) end, 'positive width')
  scaler.enabled = false
end

function T.images_texts_and_hits()
  local box = ui('Box', root, 0, 0, 100, 50)
  local image = box:AddComponent('Image')
  image.color = Color(1, 0, 0, 1)
  check.eq(image.type, 0, 'simple by default')
  check.fails(function() image.type = 7 end, 'Image.type must be 0..3')
  image.fillAmount = 3
  check.eq(image.fillAmount, 1, 'fill amount clamped')
  check.eq(image.canvas, canvas, 'its canvas')
  check.eq(image:IsHitAt(Vector2(360, 640)), true, 'the centre hits')
  check.eq(image:IsHitAt(Vector2(420, 640)), false, 'outside misses')
  image.raycastTarget = false
  check.eq(image:IsHitAt(Vector2(360, 640)), false, 'not a raycast target')

  local label = ui('Label', root, 0, 100, 400, 60):AddComponent('Text')
  label.text = 'Hi'
  local short = label.preferredWidth
  label.text = 'Hi there, 你好'
  check.eq(label.preferredWidth > short, true, 'a longer text is wider')
  check.eq(label.text, 'Hi there, 你好', 'text')
end

function T.geometry()
  local box = ui('Geo', root, 10, 20, 40, 60)
  local rect = box.transform
  local p = Engine.RectTransformUtility.ScreenPointToLocalPointInRectangle(rect, Vector2(370, 660), nil)
  check.eq(p.x, 0, 'local x at the centre')
  check.eq(p.y, 0, 'local y at the centre')
  check.eq(Engine.RectTransformUtility.RectangleContainsScreenPoint(rect, Vector2(390, 690), nil), true, 'corner inside')
  local b = Engine.RectTransformUtility.CalculateRelativeRectTransformBounds(root.transform, rect)
  check.eq(b:Contains(Vector3(30, 50, 0)), true, 'bounds hold their corner')
  -- The launch scene's UI root brings its own camera, tagged "UICamera".
  local cameras = #Engine.Camera.allCameras
  local cam = Engine.GameObject.New('Cam'):AddComponent('Camera')
  cam.tag = 'MainCamera'
  check.eq(Engine.Camera.main, cam, 'main camera by tag')
  check.eq(#Engine.Camera.allCameras, cameras + 1, 'one more camera')
  check.fails(function() cam.orthographicSize = 0 end, 'positive')
end

function T.materials_and_snapshot()
  check.eq(Engine.Shader.Find('No/Such'), nil, 'unknown shader')
  local gray = Engine.Material.New(Engine.Shader.Find('UI/DefaultGray'))
  gray:SetVector('_Bounds', Vector4(1, 2, 3, 4))
  check.eq(gray:GetVector('_Bounds').w, 4, 'vector property')
  gray:SetFloat('_Cutoff', 0.5)
  check.eq(gray:GetFloat('_Cutoff'), 0.5, 'float property')
  check.eq(gray:HasProperty('_Bounds'), true, 'has the property')
  local t = Engine.Texture2D.New(4, 4)
  t:SetPixel(0, 0, Color(1, 1, 1, 1))
  t:Apply()
  local s = Engine.Sprite.New(t)
  s.border = Vector4(1, 1, 1, 1)
  check.fails(function() s.border = Vector4(3, 0, 3, 0) end, 'fit the sprite')
  Engine.Screen.WriteSnapshot(arg[1])
  coroutine.yield()
end

return T
