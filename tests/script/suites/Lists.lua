-- Recycled lists and the carousel as scripts use them, through the real bindings.
local T = {}

local ui, topLeft = support.node, support.topLeft

local root = ui('Canvas', nil, 720, 1280)
root:AddComponent('Canvas')

-- A vertical grid of `count` items, 4 per line, in a 450 x 330 viewport.
local function grid(count)
  local list = ui('Grid', root, 450, 330)
  local scroll = list:AddComponent('ScrollRect')
  scroll.horizontal = false
  scroll.movementType = 0  -- unrestricted: the tests place the content themselves
  local content = topLeft(ui('Content', list, 450, 0))
  scroll.content = content.transform
  local item = ui('Item', list, 100, 100)
  item:AddComponent('Image')
  local view = list:AddComponent('UIScrollView')
  view.originalItem = item.transform
  view.cellSize = Vector2(100, 100)
  view.cellSpace = Vector2(10, 10)
  view.constraint = 4
  local calls = {}
  view:RegisterEvent(function(index, cell) calls[#calls + 1] = index .. '=' .. cell.name end)
  view:ResetCount(count)
  return view, calls, content, item
end

function T.a_grid_shows_the_first_lines()
  local view, calls, content, item = grid(25)
  check.eq(#calls, 16, 'cells made')
  check.eq(calls[1], '0=cell-0', 'first call')
  check.eq(calls[16], '15=cell-15', 'last call')
  check.eq(view:GetItem(5), 'cell-5', 'a live index')
  check.eq(view:GetItem(16), nil, 'an index beyond the window')
  check.eq(content.transform.sizeDelta.y, 770, 'content height')
  check.eq(item.activeSelf, false, 'the template is hidden')
  local five = content.transform:Find('cell-5')
  check.eq(five.anchoredPosition.x, 120, 'x of index 5')
  check.eq(five.anchoredPosition.y, -120, 'y of index 5')
  check.eq(view.constraint, 4, 'constraint')
  check.eq(view.initCount, 10, 'initCount default')
  check.fails(function() view:ResetCount(-2) end, 'the count must be 0 or more')
  view.gameObject:SetActive(false)
end

function T.scrolling_calls_back_for_the_new_indexes()
  local view, calls, content = grid(25)
  -- A scroll rect made now starts in the next frame and takes its first measure then.
  coroutine.yield()
  coroutine.yield()
  for k in pairs(calls) do calls[k] = nil end
  content.transform.anchoredPosition = Vector2(0, 230)
  coroutine.yield()  -- the scroll rect reports the move at the end of the frame
  check.eq(#calls, 8, 'two new lines')
  check.eq(calls[1], '16=cell-0', 'reused cells keep their names')
  check.eq(view:GetItem(0), nil, 'scrolled out')
  check.eq(view:GetItem(16), 'cell-0', 'scrolled in')
  view:Clear()
  content.transform.anchoredPosition = Vector2(0, 440)
  coroutine.yield()
  check.eq(#calls, 8, 'no call after Clear')
  view.gameObject:SetActive(false)
end

function T.padding_size_and_removing_the_callback()
  local view, calls = grid(3)
  local p = Orvo.Padding.New()
  p.left, p.top = 5, 7
  view.contentPadding = p
  check.eq(view.contentPadding.left, 5, 'padding left')
  check.eq(view.contentPadding.top, 7, 'padding top')
  view:ResetSize(Vector2(450, 110))
  view:RemoveEvent()
  view:ResetCount(25)
  check.eq(#calls, 3, 'no call after RemoveEvent')
  check.eq(view:GetItem(7), 'cell-7', 'two lines of four for a 110 high viewport')
  check.eq(view:GetItem(8), nil, 'and no more')
  view.gameObject:SetActive(false)
end

function T.a_carousel_focuses_and_settles()
  local circle, content = support.carousel(root, -200)
  local events = {}
  circle:RegisterEvent(function(index, command, cell)
    events[#events + 1] = index .. ' ' .. command .. ' ' .. cell.name
  end)
  circle:ResetCount(10, 5)
  check.eq(#events, 11, 'ten refreshes and one focus')
  check.eq(events[7], '5 focus cell--30', 'the focus follows its refresh')
  check.eq(circle:GetFocus(), 5, 'focus')
  check.eq(circle:GetFoucsName(), 'cell--30', 'focused cell')
  local focused = content.transform:Find('cell--30')
  check.eq(focused.anchoredPosition.x, 360, 'the front is in the middle')
  check.eq(focused.localScale.x, 1, 'at full size')
  check.eq(math.abs(circle.m_scale - 0.85) < 1e-6, true, 'm_scale default')
  for k in pairs(events) do events[k] = nil end
  circle:SetFocus(7)
  for _ = 1, 5 do coroutine.yield() end
  check.eq(circle:GetFocus(), 7, 'settled on 7')
  check.eq(events[#events], '7 focus cell-30', 'the last event focuses 7')
  for k in pairs(events) do events[k] = nil end
  -- A swipe to the left by script: two moves of 30 pixels (15 degrees each at 0.1 s a frame),
  -- then the release; with a high threshold it does not coast.
  circle.threshold = 1000
  check.eq(circle.threshold, 1000, 'threshold')
  circle:OnDrag(Vector2(-30, 0))
  circle:OnDrag(Vector2(-30, 0))
  circle:OnEndDrag()
  for _ = 1, 30 do coroutine.yield() end
  check.eq(circle:GetFocus(), 8, 'one item further')
  check.eq(events[1], '7 unfocus cell-30', 'the old focus goes first')
  check.eq(events[2], '8 focus cell-60', 'then the new one')
  check.eq(#events, 2, 'and nothing more')
  check.fails(function() circle:ResetCount(-1, 0) end, 'the count must be 0 or more')
  circle:Clear()
  circle:SetFocus(2)
  for _ = 1, 5 do coroutine.yield() end
  check.eq(#events, 2, 'no event after Clear')
  check.eq(circle:GetFocus(), 2, 'but it still settles')
end

return T
