-- The home screen: every pointer listener at work.
local Home = {}
Home.__index = Home

local normal = Color(0.25, 0.55, 0.95, 1)

function Home:initUI()
  self.open:RegisterEvent(function() App.openDialog() end)
  -- Hovered a little lighter, pressed darker.
  self.openHover:RegisterEvent(function(_, what)
    self.openImage.color = what == 'Enter' and Color(0.4, 0.68, 1, 1) or normal
  end)
  self.openPress:RegisterEvent(function(_, what)
    if what == 'Down' then self.openImage.color = Color(0.15, 0.35, 0.7, 1) end
  end)
  local gold = true
  self.title:RegisterEvent(function()
    gold = not gold
    self.titleText.color = gold and Color(1, 0.85, 0.4, 1) or Color(0.5, 0.9, 1, 1)
  end)
  self.taps:RegisterEvent(function() self.bursts = (self.bursts or 0) + 1
    self.tapsText.text = ('burst %d'):format(self.bursts)
  end)
  self.knob:RegisterEvent(function(_, what, v)
    if what == 'Draging' then
      local rect = self.knob.transform
      local p = rect.anchoredPosition
      rect.anchoredPosition = Vector2(math.max(-300, math.min(300, p.x + v.x)), p.y)
    end
  end)
end

return Home
