-- A window inside the dialog, on the Top layer's terms but parented to the dialog.
local Inner = {}
Inner.__index = Inner

function Inner:initUI()
  self.back:RegisterEvent(function()
    if self.onBack then self.onBack() end
  end)
end

return Inner
