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

local frames = support.frames

local function recorder()
  local calls = {}
  return calls, function(...)
    local parts = {}
    for i, v in ipairs({...}) do
      parts[i] = type(v) == 'number' and string.format('%g', v) or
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
  down:OnPointerDown({})  -- event data a script passes is ignored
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

function T.value_tweens_step_into_the_script()
  local floats, ints = {}, {}
  -- A frame is 0.05 s: 0.2 s is four steps.
  local t = Orvo.ValueTweenManager.To(0, 1, 0.2, function(v) floats[#floats + 1] = v end)
  t:SetEase(Engine.Ease.Linear)
  local done = false
  t:OnComplete(function() done = true end)
  Orvo.ValueTweenManager.ToInt(0, 4, 0.2, function(v) ints[#ints + 1] = v end)
  frames(6)
  check.eq(done, true, 'completed')
  check.eq(#floats, 4, 'float steps')
  check.eq(math.abs(floats[2] - 0.5) < 1e-4, true, 'linear halfway')
  check.eq(floats[4], 1, 'ends at the end value')
  check.eq(ints[#ints], 4, 'integer end')
  for _, v in ipairs(ints) do check.eq(v, math.floor(v), 'whole steps') end
  -- A killed tween stops calling.
  local n = 0
  local k = Orvo.ValueTweenManager.To(0, 1, 1, function() n = n + 1 end)
  frames(2)
  k:Kill()
  local seen = n
  frames(3)
  check.eq(n, seen, 'no steps after Kill')
  check.eq(Orvo.ValueTweenManager.Instance.gameObject.name, 'ValueTweenManager', 'manager object')
end

function T.button_group_chooses_one()
  local group = Engine.GameObject.New('Tabs'):AddComponent('ButtonGroup')
  local buttons = {}
  for i, name in ipairs({'Tab1', 'Tab2'}) do
    local o = target(name)
    o.transform.anchoredPosition = Vector2(0, (i - 1) * 300)
    buttons[i] = o:AddComponent('Button')
  end
  group.buttons = buttons
  check.eq(#group.buttons, 2, 'buttons')
  check.eq(group:GetChooseBton(), nil, 'none chosen')
  local heard = {}
  group:RegisterEvent(function(name) heard[#heard + 1] = name end)
  Engine.Input.Click(360, 640)
  frames(1)
  check.eq(group:GetChooseBton(), 'Tab1', 'clicked tab chosen')
  check.eq(buttons[1].interactable, false, 'the chosen tab cannot be clicked again')
  group:SetChooseBton('Tab2')
  check.eq(buttons[1].interactable, true, 'the other tab is back')
  same(heard, {'Tab1', 'Tab2'}, 'names heard')
  group:RemoveEvent()
  Engine.Input.Click(360, 640)
  frames(1)
  same(heard, {'Tab1', 'Tab2'}, 'nothing after RemoveEvent')
  for _, b in ipairs(buttons) do Engine.Object.Destroy(b.gameObject) end
  frames(1)
end

function T.slider_follows_its_handle()
  local root = Engine.GameObject.New('Slider', 'RectTransform')
  root.transform:SetParent(canvas.transform, false)
  root:SetActive(false)
  local handle = target('Handle')
  handle.transform:SetParent(root.transform, false)
  handle.transform.sizeDelta = Vector2(100, 100)
  local fill = Engine.GameObject.New('Fill', 'RectTransform')
  fill.transform:SetParent(root.transform, false)
  fill.transform.sizeDelta = Vector2(0, 10)
  local slider = root:AddComponent('OVSlider')
  slider.slide = handle:AddComponent('UIDragListener')
  slider.mask = fill.transform
  root:SetActive(true)  -- wakes with its handle
  local heard = {}
  slider:RegisterEvent(function(v) heard[#heard + 1] = v end)
  -- The handle starts at the middle of the screen; slideFrom 0, slideLength 100.
  Engine.Input.PointerDown(360, 640)
  Engine.Input.PointerMove(385, 640)
  Engine.Input.PointerMove(410, 640)
  Engine.Input.PointerMove(600, 640)
  Engine.Input.PointerUp(600, 640)
  frames(1)
  same(heard, {'0.25', '0.5', '1'}, 'values heard')
  check.eq(slider:GetSlideValue(), 1, 'past the end')
  check.eq(fill.transform.sizeDelta.x, 100, 'full fill')
  slider:SetSlideValue(0.3)
  check.eq(math.abs(handle.transform.anchoredPosition.x - 30) < 1e-4, true, 'handle placed')
  check.eq(slider.canDrag, true, 'can drag')
  slider:Clear()
  Engine.Object.Destroy(root)
  frames(1)
end

function T.frame_image_plays_frames()
  local o = target('Coin')
  local image = o:GetComponent('Image')
  local f = o:AddComponent('FrameImage')
  check.eq(f.image, image, 'its image')
  local sprites = {}
  for i = 1, 3 do sprites[i] = Engine.Sprite.New(Engine.Texture2D.New(2, 2)) end
  f.frames = sprites
  f.interval = 0.12  -- three frames of 0.05 s each
  check.eq(#f.frames, 3, 'frames')
  f:StartAni()
  check.eq(image.sprite, sprites[1], 'the first frame at once')
  frames(4)  -- the second frame showed on the third
  check.eq(image.sprite, sprites[2], 'the second after the interval')
  f:StopAni()
  check.eq(o.activeSelf, false, 'stopped and hidden')
  f:StartAni()
  check.eq(o.activeSelf, true, 'shown again')
  check.eq(image.sprite, sprites[1], 'restarted at the first frame')
  Engine.Object.Destroy(o)
  frames(1)
end

function T.button_text_tints_its_label()
  local o = target('Ok')
  local label = Engine.GameObject.New('Label', 'RectTransform')
  label.transform:SetParent(o.transform, false)
  local text = label:AddComponent('Text')
  local b = o:AddComponent('ButtonText')
  b.text = text
  check.eq(b.text, text, 'label')
  local colors = b.colorBlock
  colors.pressedColor = Color(1, 0, 0, 1)
  colors.disabledColor = Color(0, 0, 1, 1)
  b.colorBlock = colors
  check.eq(b.colorBlock.pressedColor, Color(1, 0, 0, 1), 'colour block kept')
  Engine.Input.PointerDown(360, 640)
  frames(1)
  check.eq(text.color, Color(1, 0, 0, 1), 'pressed label')
  Engine.Input.PointerUp(360, 640)
  b.interactable = false
  frames(1)
  check.eq(text.color, Color(0, 0, 1, 1), 'disabled label')
  check.fails(function() b.colorBlock = nil end, 'colorBlock needs')
  Engine.Object.Destroy(o)
  frames(1)
end

return T
