-- Bad and borderline input to the lists, the carousel, the widgets and the helpers, as a script
-- author may write it: nothing crashes, errors say what was wrong, no callback is lost.
local T = {}

local ui, topLeft, frames = support.node, support.topLeft, support.frames

local root = ui('Canvas', nil, 720, 1280)
root:AddComponent('Canvas')
root:AddComponent('GraphicRaycaster')

local function list(perLine, viewHeight)
  local holder = ui('List', root, 450, viewHeight or 330)
  local scroll = holder:AddComponent('ScrollRect')
  scroll.horizontal = false
  scroll.movementType = 0
  local content = topLeft(ui('Content', holder, 450, 0))
  scroll.content = content.transform
  local item = ui('Item', holder, 100, 100)
  local view = holder:AddComponent('UIScrollView')
  view.originalItem = item.transform
  view.cellSize = Vector2(100, 100)
  view.cellSpace = Vector2(10, 10)
  view.constraint = perLine
  return view, content
end

function T.list_with_a_constraint_below_one_lays_out_one_per_line()
  for _, perLine in ipairs({0, -3}) do
    local view, content = list(perLine)
    local seen = 0
    view:RegisterEvent(function() seen = seen + 1 end)
    view:ResetCount(25)
    check.eq(content.transform.sizeDelta.y, 25 * 110, 'one line per item')
    check.eq(seen, 4, 'three lines fill the view, plus one')
    view.gameObject:SetActive(false)
  end
end

function T.list_counts_huge_and_bad()
  local view, content = list(4)
  local seen = 0
  view:RegisterEvent(function() seen = seen + 1 end)
  view:ResetCount(2147483647)
  check.eq(seen, 16, 'only the window is made')
  frames(2)  -- the scroll rect takes its first measure
  check.eq(content.transform.sizeDelta.y > 5e10, true, 'content as long as the lines')
  content.transform.anchoredPosition = Vector2(0, 1e9)
  frames(1)
  check.eq(seen > 16, true, 'a far jump makes a window there')
  check.eq(content.transform.childCount <= 20, true, 'from the pool: no more than a window and a line')
  view:ResetCount(0)
  check.eq(view:GetItem(0), nil, 'nothing live after 0')
  check.fails(function() view:ResetCount(nil) end, 'ResetCount')
  check.fails(function() view:ResetCount('many') end, 'ResetCount')
  check.eq(view:GetItem(-1), nil, 'negative index')
  check.fails(function() view:RegisterEvent(42) end, 'RegisterEvent')
  view:RegisterEvent(nil)
  view:ResetCount(3)
  check.eq(view:GetItem(2) ~= nil, true, 'a nil callback calls nothing, the list still fills')
  view.gameObject:SetActive(false)
end

function T.list_exactly_as_long_as_its_view_recycles()
  local view, content = list(4, 330)
  local seen = {}
  view:RegisterEvent(function(i) seen[#seen + 1] = i end)
  view:ResetCount(12)  -- three lines of 110: exactly the view
  check.eq(#seen, 12, 'all twelve live')
  content.transform.anchoredPosition = Vector2(0, 50)
  frames(1)
  check.eq(#seen, 12, 'no distance to scroll, nothing new')
  view.gameObject:SetActive(false)
end

function T.list_callbacks_that_fail_or_reload()
  local view, content = list(4)
  local seen = {}
  view:RegisterEvent(function(i)
    seen[#seen + 1] = i
    if i == 2 then error('cell two is broken') end
  end)
  view:ResetCount(25)
  check.eq(#seen, 16, 'a failing callback does not stop the others')
  check.eq(view:GetItem(2), 'cell-2', 'and its cell stays live')
  -- A callback that reloads the list from inside itself ends with the new count's cells.
  local reloads = 0
  seen = {}
  view:RegisterEvent(function(i)
    seen[#seen + 1] = i
    if i == 1 and reloads < 3 then
      reloads = reloads + 1
      view:ResetCount(5)
    end
  end)
  view:ResetCount(25)
  check.eq(reloads, 3, 'reloaded three times')
  for i = 0, 4 do check.eq(view:GetItem(i) ~= nil, true, 'item ' .. i .. ' live') end
  check.eq(view:GetItem(5), nil, 'nothing beyond the new count')
  local live = 0
  for i = 0, content.transform.childCount - 1 do
    if content.transform:GetChild(i).gameObject.activeSelf then live = live + 1 end
  end
  check.eq(live, 5, 'only the new cells are shown')
  view.gameObject:SetActive(false)
end

function T.list_reloaded_while_scrolling_and_without_a_template()
  local view, content = list(4)
  local reloaded = false
  view:ResetCount(100)
  frames(2)
  view:RegisterEvent(function(i)
    if i >= 16 and not reloaded then
      reloaded = true
      view:ResetCount(30)
    end
  end)
  content.transform.anchoredPosition = Vector2(0, 230)
  frames(2)
  check.eq(reloaded, true, 'reloaded from a scroll callback')
  check.eq(view:GetItem(0) ~= nil, true, 'the new load starts at 0')
  check.eq(content.transform.anchoredPosition.y, 0, 'back at the start')
  check.eq(content.transform.sizeDelta.y, 8 * 110, 'content of the new count')
  check.eq(view:GetItem(16), nil, 'nothing of the old window')
  view:RegisterEvent(function() Engine.Object.Destroy(view.gameObject) end)
  view:ResetCount(20)
  frames(2)
  check.eq(IsNull(view), true, 'destroyed from its own callback')
  local bare = list(4)
  bare.originalItem = nil
  bare:ResetCount(5)
  check.eq(bare:GetItem(0), nil, 'no template, no cells')
  check.fails(function() bare:ResetSize(nil) end, 'ResetSize')
  bare.gameObject:SetActive(false)
end

function T.list_with_reset_count_zero_before_the_first_frame_loads_init_count()
  local view = list(4)
  local seen = 0
  view:RegisterEvent(function() seen = seen + 1 end)
  view:ResetCount(0)
  frames(2)
  check.eq(seen, 10, 'initCount items')
  view.gameObject:SetActive(false)
end

local function carousel()
  return support.carousel(root)
end

function T.carousel_loads_of_every_size()
  local circle, content = carousel()
  local events = {}
  circle:RegisterEvent(function(i, command) events[#events + 1] = i .. command end)
  circle:ResetCount(0, 0)
  check.eq(#events, 0, 'nothing for 0 items')
  circle:SetFocus(3)
  frames(3)
  check.eq(circle:GetFocus(), -1, 'no focus without cells')
  check.eq(circle:GetFoucsName(), nil, 'no focused name')
  circle:ResetCount(2, -1)  -- no item reaches the front
  check.eq(circle:GetFocus(), -1, 'focus kept')
  events = {}
  circle:ResetCount(4, 9)  -- past the end: item 0
  check.eq(circle:GetFocus(), 0, 'item 0 in focus')
  check.eq(events[2], '0focus', 'and told so')
  check.fails(function() circle:ResetCount(nil, 0) end, 'ResetCount')
  check.fails(function() circle:ResetCount(2147483647, 0) end, 'one cell per item')
  check.eq(circle:GetFocus(), 0, 'a refused count leaves the carousel as it was')
  check.fails(function() circle:SetFocus('x') end, 'SetFocus')
  events = {}
  circle:SetFocus(0)
  check.eq(#events, 0, 'the focused id again sends nothing')
  circle.gameObject:SetActive(false)
end

function T.carousel_callbacks_that_fail_or_reload()
  local circle, content = carousel()
  local events = {}
  circle:RegisterEvent(function(i, command)
    events[#events + 1] = i .. command
    if command == 'focus' then error('focus handler broke') end
  end)
  circle:ResetCount(10, 5)
  check.eq(#events, 11, 'all refreshes despite the failing focus handler')
  local reloads = 0
  circle:RegisterEvent(function(i, command)
    if i == 0 and command == 'refresh' and reloads < 2 then
      reloads = reloads + 1
      circle:ResetCount(3, 1)
    end
  end)
  circle:ResetCount(10, 5)
  local live = 0
  for i = 0, content.transform.childCount - 1 do
    if content.transform:GetChild(i).gameObject.activeSelf then live = live + 1 end
  end
  check.eq(live, 3, 'the inner load wins')
  check.eq(circle:GetFocus(), 1, 'with its focus')
  -- Reloading from a focus event while settling, and from an unfocus event while dragging.
  local log = {}
  circle:RegisterEvent(function(i, command)
    log[#log + 1] = i .. command
    if command == 'focus' and i == 2 and reloads < 3 then
      reloads = reloads + 1
      circle:ResetCount(6, 4)
    elseif command == 'unfocus' and i == 4 and reloads < 4 then
      reloads = reloads + 1
      circle:ResetCount(5, 0)
    end
  end)
  circle:SetFocus(2)
  frames(10)
  check.eq(circle:GetFocus(), 4, 'the reload from the settle focused 4')
  circle:OnDrag(Vector2(-40, 0))
  circle:OnEndDrag()
  frames(20)
  check.eq(reloads, 4, 'both reloads ran')
  check.eq(circle:GetFoucsName() ~= nil, true, 'a focused cell')
  local focused = content.transform:Find(circle:GetFoucsName())
  check.eq(focused.gameObject.activeSelf, true, 'the focused cell is shown')
  check.eq(math.abs(focused.anchoredPosition.x - 360) < 0.5, true, 'at the front')
  circle.gameObject:SetActive(false)
end

function T.widgets_with_bad_arguments()
  local group = Engine.GameObject.New('Tabs'):AddComponent('ButtonGroup')
  group:SetChooseBton('nothing')
  check.eq(group:GetChooseBton(), nil, 'no match chooses nothing')
  check.fails(function() group:SetChooseBton(nil) end, 'SetChooseBton')
  local slider = ui('Slider', root, 100, 10):AddComponent('OVSlider')
  check.eq(slider.canDrag, false, 'no handle, no drag')
  for _, case in ipairs({{2, 1}, {-1, 0}, {1e30, 1}, {0 / 0, 0}}) do
    slider:SetSlideValue(case[1])
    check.eq(slider:GetSlideValue(), case[2], 'slide value ' .. tostring(case[1]))
  end
  check.fails(function() slider:SetSlideValue(nil) end, 'SetSlideValue')
  local f = ui('Anim', root, 10, 10)
  f:AddComponent('Image')
  local frame = f:AddComponent('FrameImage')
  frame:StartAni()  -- no frames: ends at once
  frames(1)
  check.fails(function() frame.interval = 'soon' end, 'interval')
  local steps = {}
  local bad = Orvo.ValueTweenManager.To(0, 1, 0, function(v) steps[#steps + 1] = v end)
  frames(2)
  check.eq(steps[#steps], 1, 'a zero duration reaches the end value')
  Orvo.ValueTweenManager.To(0, 1, 0.1, nil)  -- steps with no one to tell
  check.eq(bad ~= nil, true, 'a handle returned')
end

function T.helpers_with_bad_arguments()
  local o = ui('Icon', root, 10, 10)
  local image = o:AddComponent('Image')
  check.fails(function() Orvo.UIExtension.SetSize(nil, Vector2(1, 1)) end, 'needs a live object')
  check.fails(function() image:SetSize(nil) end, 'SetSize')
  image:SetSprite('no/such/sprite')
  image:SetGray(true)
  image:SetGray(false)
  local plain = Engine.GameObject.New('Plain')
  plain:SetSize(Vector2(5, 5))
  plain:SetPos(Vector2(5, 5))
  plain:SetWidgetPos(Vector2(5, 5))
  local a = ui('A', root, 1, 1)
  ui('B', root, 1, 1)
  a:SetSiblingIndex(0)
  check.eq(root.transform:GetChild(root.transform.childCount - 1).gameObject, a, 'ends last')
  a:SetSiblingIndex(-5)
  a:SetSiblingIndex(1000000)
  check.eq(root.transform:GetChild(root.transform.childCount - 1).gameObject, a, 'still last')
  check.eq(Orvo.OVExtendScreen.ExtendDir.FullNoScale, 5, 'enum value')
  check.eq(Orvo.OVExtendScreen.ExtendDir.Top, 0, 'enum value')
end

function T.guide_with_a_missing_widget_or_layer()
  local holder = ui('Guide', root, 720, 1280)
  local guide = holder:AddComponent('OVGuideHelper')
  check.fails(function() guide:SetBounds(nil, 'A/B', Vector2(0, 0)) end, 'SetBounds')
  guide:ResetBounds()
  local area = holder:AddComponent('UIHighLightArea')
  area:ResetBounds()
end

return T
