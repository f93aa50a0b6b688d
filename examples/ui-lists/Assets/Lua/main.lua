-- Lists: a vertical grid of 100,000 items, a horizontal list and a carousel, all recycling or
-- reusing their cells, with a slider, a group of tabs and a frame animation below them. A
-- guided step first points at the tab "B": the screen is dimmed but for it until it is tapped.
-- A tap on a grid cell names it at the bottom. Built by script as a window of the built-in UI
-- root (720 x 1280 design units).
Orvo.ForLua.startLuaLooper()

local Color, Vector2 = Color, Vector2

local function ui(name, parent, x, y, w, h)
  local o = Engine.GameObject.New(name, 'RectTransform')
  if parent then o.transform:SetParent(parent.transform, false) end
  o.transform.anchoredPosition = Vector2(x, y)
  o.transform.sizeDelta = Vector2(w, h)
  return o
end

-- Anchored and pivoted at the parent's top-left corner: where list content starts.
local function topLeft(o)
  o.transform.anchorMin = Vector2(0, 1)
  o.transform.anchorMax = Vector2(0, 1)
  o.transform.pivot = Vector2(0, 1)
  return o
end

local function label(parent, text, x, y, w, h, size, color)
  local t = ui('Label', parent, x, y, w, h):AddComponent('Text')
  t.text = text
  t.fontSize = size
  t.color = color
  t.alignment = 4
  t.raycastTarget = false
  return t
end

-- A colour for an item: hues around the wheel, a darker shade every other line.
local function tint(i, light)
  local h = (i * 0.061) % 1
  local function channel(offset)
    local v = math.abs(((h + offset) % 1) * 6 - 3) - 1
    return math.max(0, math.min(1, v))
  end
  local k = light or 0.75
  return Color(0.2 + channel(0) * k, 0.2 + channel(2 / 3) * k, 0.2 + channel(1 / 3) * k, 1)
end

local uiRoot = Orvo.UIManager.Instance.UIRoot
local root = ui('Window', uiRoot.normalSet, 0, 0, 720, 1280)
local layer = root:AddComponent('UILayer')

ui('Background', root, 0, 0, 720, 1280):AddComponent('Image').color = Color(0.08, 0.09, 0.13, 1)
label(root, 'Lists', 0, 600, 680, 60, 40, Color(1, 1, 1, 1))
local status = label(root, 'tap a cell', 0, -610, 680, 44, 28, Color(0.8, 0.85, 0.95, 1))
local counts = { grid = 0, strip = 0, carousel = 0 }

-- A recycled list in a masked viewport; `fill(index, cell)` dresses each cell it is given.
local function list(name, x, y, w, h, horizontal, cellSize, perLine, count, fill)
  local view = ui(name, root, x, y, w, h)
  view:AddComponent('Image').color = Color(0.13, 0.15, 0.22, 1)
  view:AddComponent('Mask')
  local scroll = view:AddComponent('ScrollRect')
  scroll.horizontal = horizontal
  scroll.vertical = not horizontal
  local content = topLeft(ui('Content', view, 0, 0, w, h))
  scroll.content = content.transform
  local item = ui('Item', view, 0, 0, cellSize.x, cellSize.y)
  item:AddComponent('Image')
  label(item, '', 0, 0, cellSize.x, cellSize.y, 26, Color(0.05, 0.05, 0.1, 1))
  local cells = view:AddComponent('UIScrollView')
  cells.originalItem = item.transform
  cells.cellSize = cellSize
  cells.cellSpace = Vector2(8, 8)
  cells.constraint = perLine
  cells:RegisterEvent(fill)
  cells:ResetCount(count)
  return cells
end

-- Which index each grid cell shows now (cells are reused, so it changes).
local shown = {}
local grid = list('Grid', 0, 330, 680, 452, false, Vector2(158, 100), 4, 100000, function(index, cell)
  counts.grid = counts.grid + 1
  if shown[cell.name] == nil then
    local button = cell:AddComponent('Button')
    button.transition = 0  -- the cell keeps its own colour
    button:AddListener(function()
      status.text = 'tapped #' .. shown[cell.name]
      print('tapped ' .. shown[cell.name])
    end)
  end
  cell:GetComponent('Image').color = tint(index)
  cell.transform:Find('Label').gameObject:GetComponent('Text').text = '#' .. index
  shown[cell.name] = index
end)

local strip = list('Strip', 0, 20, 680, 150, true, Vector2(134, 134), 1, 1000, function(index, cell)
  counts.strip = counts.strip + 1
  cell:GetComponent('Image').color = tint(index * 7, 0.6)
  cell.transform:Find('Label').gameObject:GetComponent('Text').text = tostring(index)
end)

-- The carousel: fields set before it wakes, as a template would have them.
local holder = ui('Carousel', root, 0, -250, 720, 280)
holder:SetActive(false)
holder:AddComponent('Image').color = Color(0.11, 0.12, 0.18, 1)
local ring = topLeft(ui('Ring', holder, 0, 0, 720, 280))
local card = ui('Card', holder, 0, -250, 140, 190)
card:AddComponent('Image')
label(card, '', 0, 0, 150, 60, 34, Color(0.05, 0.05, 0.1, 1))
local carousel = holder:AddComponent('CircleScroll')
carousel.originalItem = card.transform
carousel.m_content = ring.transform
carousel.radius = 320
carousel.centerPos = Vector2(360, 0)
carousel.m_scale = 0.6
carousel.scaleSteps = 2
holder:SetActive(true)
carousel:RegisterEvent(function(index, command, cell)
  counts.carousel = counts.carousel + 1
  local image = cell:GetComponent('Image')
  if command == 'refresh' then
    cell.transform:Find('Label').gameObject:GetComponent('Text').text = string.char(65 + index)
    image.color = tint(index * 3, 0.5)
  elseif command == 'focus' then
    image.color = Color(1, 0.85, 0.35, 1)
    print('focus ' .. index)
  else
    image.color = tint(index * 3, 0.5)
  end
end)
carousel:ResetCount(12, 5)

-- The bottom row: a slider, a frame animation and three tabs.
-- The slider's handle travels 100 units from its origin, the track's left end.
local bar = ui('Slider', root, -200, -470, 100, 16)
bar:AddComponent('Image').color = Color(0.25, 0.28, 0.38, 1)
bar:SetActive(false)
local fill = ui('Fill', bar, 0, 0, 0, 16)
fill.transform.anchorMin = Vector2(0, 0.5)
fill.transform.anchorMax = Vector2(0, 0.5)
fill.transform.pivot = Vector2(0, 0.5)
fill:AddComponent('Image').color = Color(0.35, 0.75, 1, 1)
local origin = ui('Origin', bar, -50, 0, 0, 0)
local handle = ui('Handle', origin, 0, 0, 40, 40)
handle:AddComponent('Image').color = Color(1, 1, 1, 1)
local slider = bar:AddComponent('OVSlider')
slider.slide = handle:AddComponent('UIDragListener')
slider.mask = fill.transform
bar:SetActive(true)
local sliderValue = 0
slider:RegisterEvent(function(v)
  sliderValue = v
  status.text = string.format('slider %.2f', v)
end)
slider:SetSlideValue(0)

-- Four frames of a spinning bar, drawn here so the example needs no image files.
local frames = {}
for k = 0, 3 do
  local t = Engine.Texture2D.New(16, 16)
  for y = 0, 15 do
    for x = 0, 15 do
      local on = (k == 0 and y >= 6 and y <= 9) or (k == 2 and x >= 6 and x <= 9) or
                 (k == 1 and math.abs(x - y) <= 2) or (k == 3 and math.abs(x + y - 15) <= 2)
      t:SetPixel(x, y, on and Color(1, 0.8, 0.3, 1) or Color(1, 1, 1, 0))
    end
  end
  t:Apply()
  frames[#frames + 1] = Engine.Sprite.New(t)
end
local spinner = ui('Spinner', root, 20, -470, 64, 64)
spinner:AddComponent('Image')
local animation = spinner:AddComponent('FrameImage')
animation.frames = frames
animation.interval = 0.2
animation:StartAni()

local tabs = ui('Tabs', root, 230, -470, 240, 70)
local buttons = {}
for i, name in ipairs({'TabA', 'TabB', 'TabC'}) do
  local tab = ui(name, tabs, (i - 2) * 80, 0, 74, 64)
  tab:AddComponent('Image').color = Color(0.9, 0.9, 0.95, 1)
  label(tab, string.char(64 + i), 0, 0, 74, 64, 30, Color(0.1, 0.1, 0.2, 1))
  buttons[i] = tab:AddComponent('Button')
end
local group = tabs:AddComponent('ButtonGroup')
group.buttons = buttons
local chosen = '-'
group:RegisterEvent(function(name)
  chosen = name
  status.text = 'chose ' .. name
  print('chose ' .. name)
end)
group:SetChooseBton('TabA')

-- The guided step: everything dimmed but the tab B, whose tap ends the step.
local overlay = ui('Guide', uiRoot.topSet, 0, 0, 720, 1280)
local dim = ui('Dim', overlay, 0, 0, 720, 1280)
dim:AddComponent('Image').color = Color(0, 0, 0, 0.72)
local blocker = ui('Blocker', overlay, 0, 0, 720, 1280)
blocker:AddComponent('Image').color = Color(0, 0, 0, 0)
local cover = ui('Cover', overlay, 0, 0, 1, 1):AddComponent('Image')
cover.color = Color(1, 0.9, 0.2, 0.25)
cover.raycastTarget = false
local pointer = ui('Pointer', overlay, 0, 0, 36, 36):AddComponent('Image')
pointer.color = Color(1, 0.85, 0.2, 1)
pointer.raycastTarget = false
local guide = overlay:AddComponent('OVGuideHelper')
guide.blockEvent = blocker:AddComponent('UIBlockEvent')
guide.blockEvent.rect = root.transform
guide.highLightArea = dim:AddComponent('UIHighLightArea')
guide.maskCover = cover
guide.frameImageRect = pointer.transform
guide.spaceOfCover = Vector2(12, 12)
guide:SetBounds(layer, 'Tabs/TabB', Vector2(0, 60))
guide.blockEvent:RegisterEvent(function(code)
  print('guided step done ' .. code)
  guide:ResetBounds()
  overlay:SetActive(false)
end)

-- A summary when the run ends (tests read it): what the lists did.
function Update() end
function LateUpdate() end
function FixedUpdate() end
local host = Engine.GameObject.New('Summary'):AddComponent('LuaCSCoroutine')
host:StartRoutine(function()
  local frames = tonumber(arg and arg[1]) or 0
  if frames <= 0 then return end
  Engine.Routine.WaitFrames(frames)
  local first = 0
  while grid:GetItem(first) == nil and first < 100000 do first = first + 1 end
  local firstStrip = 0
  while strip:GetItem(firstStrip) == nil and firstStrip < 1000 do firstStrip = firstStrip + 1 end
  print(string.format('summary grid-first %d strip-first %d focus %d calls %d/%d/%d', first,
                      firstStrip, carousel:GetFocus(), counts.grid, counts.strip, counts.carousel))
  print(string.format('widgets slider %.2f tab %s guide %s', sliderValue, chosen,
                      tostring(overlay.activeSelf)))
end)
