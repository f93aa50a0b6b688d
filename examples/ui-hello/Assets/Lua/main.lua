-- A first screen built by script: an image, a sliced panel, texts in Latin and Chinese and a
-- masked column of items, on a canvas that scales from the 720 x 1280 design resolution.
Orvo.ForLua.startLuaLooper()

local Color, Vector2, Vector4 = Color, Vector2, Vector4

-- A UI object under a parent, placed by its centre and size in canvas units.
local function ui(name, parent, x, y, w, h)
  local o = Engine.GameObject.New(name, "RectTransform")
  local rect = o.transform
  if parent then rect:SetParent(parent.transform, false) end
  rect.anchoredPosition = Vector2(x, y)
  rect.sizeDelta = Vector2(w, h)
  return o
end

-- Textures made here so the example needs no image files: a soft disc and a framed panel.
local function disc(size, inner, outer)
  local t = Engine.Texture2D.New(size, size)
  local c = (size - 1) / 2
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local d = math.sqrt((x - c) ^ 2 + (y - c) ^ 2) / c
      local k = math.max(0, math.min(1, (1 - d) * 4))
      t:SetPixel(x, y, Color(inner.r + (outer.r - inner.r) * d, inner.g + (outer.g - inner.g) * d,
                             inner.b + (outer.b - inner.b) * d, k))
    end
  end
  t:Apply()
  return Engine.Sprite.New(t)
end

local function ring(size, width, color)
  local t = Engine.Texture2D.New(size, size)
  local c = (size - 1) / 2
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local d = math.abs(math.sqrt((x - c) ^ 2 + (y - c) ^ 2) - (c - width / 2 - 1))
      t:SetPixel(x, y, Color(color.r, color.g, color.b, math.max(0, math.min(1, width / 2 - d + 0.5))))
    end
  end
  t:Apply()
  return Engine.Sprite.New(t)
end

local function frame(size, border, edge, fill)
  local t = Engine.Texture2D.New(size, size)
  for y = 0, size - 1 do
    for x = 0, size - 1 do
      local inside = x >= border and y >= border and x < size - border and y < size - border
      t:SetPixel(x, y, inside and fill or edge)
    end
  end
  t:Apply()
  local s = Engine.Sprite.New(t)
  s.border = Vector4(border, border, border, border)
  return s
end

local root = ui("Canvas", nil, 0, 0, 720, 1280)
root:AddComponent("Canvas")
local scaler = root:AddComponent("CanvasScaler")
scaler.uiScaleMode = 1
scaler.referenceResolution = Vector2(720, 1280)
scaler.matchWidthOrHeight = 0

local background = ui("Background", root, 0, 0, 720, 1280):AddComponent("Image")
background.color = Color(0.09, 0.11, 0.17, 1)

local logo = ui("Logo", root, 0, 430, 220, 220):AddComponent("Image")
logo.sprite = disc(64, Color(1, 0.85, 0.3, 1), Color(0.95, 0.35, 0.2, 1))

local progress = ui("Progress", root, 0, 430, 270, 270):AddComponent("Image")
progress.sprite = ring(128, 10, Color(1, 1, 1, 1))
progress.color = Color(0.4, 0.8, 1, 0.9)
progress.type = 3
progress.fillMethod = 4
progress.fillAmount = 0.7

local panel = ui("Panel", root, 0, 120, 620, 260)
local panelImage = panel:AddComponent("Image")
panelImage.sprite = frame(24, 6, Color(0.55, 0.75, 1, 1), Color(0.16, 0.2, 0.3, 0.95))
panelImage.type = 1

local function label(name, parent, text, x, y, w, h, size, color, align)
  local t = ui(name, parent, x, y, w, h):AddComponent("Text")
  t.text = text
  t.fontSize = size
  t.color = color
  t.alignment = align or 4
  return t
end
label("Title", panel, "Hello, Orvo!", 0, 60, 580, 60, 44, Color(1, 1, 1, 1))
label("Chinese", panel, "你好，世界 · 欢迎", 0, -10, 580, 56, 40, Color(1, 0.9, 0.5, 1))
label("Note", panel, "Latin and 中文 in one line", 0, -75, 580, 40, 26, Color(0.7, 0.8, 0.9, 1))

-- A column of items taller than its viewport: the mask shows the part inside.
local viewport = ui("Viewport", root, 0, -330, 520, 400)
viewport:AddComponent("Image").color = Color(0.13, 0.15, 0.22, 1)
viewport:AddComponent("Mask")
local column = ui("Column", viewport, 0, 0, 520, 600)
local colours = { Color(0.9, 0.4, 0.4, 1), Color(0.95, 0.7, 0.3, 1), Color(0.5, 0.8, 0.4, 1),
                  Color(0.3, 0.7, 0.9, 1), Color(0.6, 0.5, 0.9, 1) }
for i = 1, 5 do
  local item = ui("Item" .. i, column, 0, 290 - i * 110, 480, 96)
  item:AddComponent("Image").color = colours[i]
  label("Label", item, "Item " .. i .. "  第" .. i .. "项", 0, 0, 440, 80, 34, Color(0.05, 0.05, 0.1, 1))
end

local frames = 0
function Update()
  frames = frames + 1
end
function LateUpdate() end
function FixedUpdate() end
