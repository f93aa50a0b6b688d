-- Lists: a vertical grid of 100,000 items, a horizontal list and a carousel, all recycling or
-- reusing their cells; a tap on a grid cell names it below. Built by script on a canvas that
-- scales from the 720 x 1280 design resolution.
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

local root = ui('Canvas', nil, 0, 0, 720, 1280)
root:AddComponent('Canvas')
root:AddComponent('GraphicRaycaster')
local scaler = root:AddComponent('CanvasScaler')
scaler.uiScaleMode = 1
scaler.referenceResolution = Vector2(720, 1280)
scaler.matchWidthOrHeight = 0

ui('Background', root, 0, 0, 720, 1280):AddComponent('Image').color = Color(0.08, 0.09, 0.13, 1)
label(root, 'Lists', 0, 590, 680, 60, 40, Color(1, 1, 1, 1))
local status = label(root, 'tap a cell', 0, -600, 680, 50, 28, Color(0.8, 0.85, 0.95, 1))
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
local grid = list('Grid', 0, 250, 680, 560, false, Vector2(158, 100), 4, 100000, function(index, cell)
  counts.grid = counts.grid + 1
  cell:GetComponent('Image').color = tint(index)
  cell.transform:Find('Label').gameObject:GetComponent('Text').text = '#' .. index
  if shown[cell.name] == nil then
    local button = cell:AddComponent('Button')
    button.transition = 0  -- the cell keeps its own colour
    button:AddListener(function()
      status.text = 'tapped #' .. shown[cell.name]
      print('tapped ' .. shown[cell.name])
    end)
  end
  shown[cell.name] = index
end)

local strip = list('Strip', 0, -130, 680, 150, true, Vector2(134, 134), 1, 1000, function(index, cell)
  counts.strip = counts.strip + 1
  cell:GetComponent('Image').color = tint(index * 7, 0.6)
  cell.transform:Find('Label').gameObject:GetComponent('Text').text = tostring(index)
end)

-- The carousel: fields set before it wakes, as a template would have them.
local holder = ui('Carousel', root, 0, -410, 720, 300)
holder:SetActive(false)
holder:AddComponent('Image').color = Color(0.11, 0.12, 0.18, 1)
local ring = topLeft(ui('Ring', holder, 0, 0, 720, 300))
local card = ui('Card', holder, 0, -270, 150, 200)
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
end)
