-- Pointer listeners and widgets as scripts use them, driven by injected input.
local T = {}

local canvas = Engine.GameObject.New('Canvas', 'RectTransform')
canvas:AddComponent('Canvas')
canvas:AddComponent('GraphicRaycaster')

-- A 200 x 200 image in the middle of the 720 x 1280 screen (260..460 by 540..740).
local function target(name)
  local o = Engine.GameObject.New(name, 'RectTransform')
  o.transform:SetParent(canvas.transform, false)
  o.transform.sizeDelta = Vector2(200, 200)
  o:AddComponent('Image')
  return o
end

local function frames(n)
  for _ = 1, n do coroutine.yield() end
end

local function recorder()
  local calls = {}
  return calls, function(...)
    local parts = {}
    for i, v in ipairs({...}) do
      parts[i] = type(v) == 'number' and tostring(v) or
                 (type(v) == 'string' and v or string.format('(%d,%d)', v.x, v.y))
    end
    calls[#calls + 1] = table.concat(parts, ' ')
  end
end

local function same(actual, expected, what)
  check.eq(table.concat(actual, '|'), table.concat(expected, '|'), what)
end

function T.listeners_call_back_with_their_id()
  local o = target('Listened')
  local calls, f = recorder()
  local click = o:AddComponent('UIClickListener')
  local down = o:AddComponent('UIDownListener')
  local enter = o:AddComponent('UIEnterListener')
  click:SetId(1)
  down:SetId(2)
  enter.id = 3
  click:RegisterEvent(f)
  down:RegisterEvent(f)
  enter:RegisterEvent(f)
  Engine.Input.PointerMove(360, 640)
  Engine.Input.Click(360, 640)
  Engine.Input.PointerMove(700, 1200)
  frames(1)
  same(calls, {'3 Enter', '2 Down', '2 Up', '1', '3 Exit'}, 'event order')
  -- Raised by hand, as a tutorial step would.
  click:OnPointerClick()
  down:OnPointerDown(nil)
  same(calls, {'3 Enter', '2 Down', '2 Up', '1', '3 Exit', '1', '2 Down'}, 'raised by hand')
  click:RemoveEvent()
  down:Clear()
  enter:Clear()
  Engine.Input.Click(360, 640)
  frames(1)
  check.eq(#calls, 7, 'no calls after RemoveEvent and Clear')
  Engine.Object.Destroy(o)
  frames(1)
end

function T.drag_reports_positions_and_deltas()
  local o = target('Dragged')
  local calls, f = recorder()
  local drag = o:AddComponent('UIDragListener')
  drag:SetId(9)
  drag:RegisterEvent(f)
  Engine.Input.PointerDown(360, 640)
  Engine.Input.PointerMove(400, 640)
  Engine.Input.PointerMove(410, 660)
  Engine.Input.PointerUp(410, 660)
  frames(1)
  same(calls, {'9 BeginDrag (400,640)', '9 Draging (40,0)', '9 Draging (10,20)',
               '9 EndDrag (410,660)'}, 'drag')
  Engine.Object.Destroy(o)
  frames(1)
end

function T.double_and_multi_clicks_count_real_time()
  local o = target('Clicked')
  local calls, f = recorder()
  local double = o:AddComponent('UIDoubleClickListener')
  check.eq(math.abs(double.interval - 0.5) < 1e-6, true, 'double-click interval 0.5')
  double:SetId(4)
  double:RegisterEvent(f)
  local multi = o:AddComponent('UIMultiClickListener')
  check.eq(math.abs(multi.interval - 0.3) < 1e-6, true, 'multi-click interval 0.3')
  multi:SetId(5)
  multi:RegisterEvent(f)
  -- Three quick clicks (a frame is 0.05 s): one pair, and one burst.
  for _ = 1, 3 do
    Engine.Input.Click(360, 640)
    frames(1)
  end
  same(calls, {'4'}, 'one double click from three quick clicks')
  frames(10)
  same(calls, {'4', '5'}, 'the burst ends once, after its interval')
  -- Clicks half a second apart make no pair; each is its own burst.
  double.interval = 0.2
  Engine.Input.Click(360, 640)
  frames(10)
  Engine.Input.Click(360, 640)
  frames(10)
  same(calls, {'4', '5', '5', '5'}, 'slow clicks')
  Engine.Object.Destroy(o)
  frames(1)
end

return T
