-- The dialog: opens a nested window and a toast; closed by a tap on its dimmed block. It is
-- cached when closed, so its script object is made afresh each time it is shown again.
local Dialog = {}
Dialog.__index = Dialog

function Dialog:initUI(mono)
  local layer = mono.gameObject:GetComponent('UILayer')
  self.nested:RegisterEvent(function()
    local inner, path
    inner, path = App.open('Inner', layer)
    inner.gameObject:GetComponent('LuaMonoBehaviour').ScriptEnv.onBack = function()
      App.close(inner, path)
    end
  end)
  self.toast:RegisterEvent(function()
    local toast, path = App.open('Toast')
    App.after(1.0, function() App.close(toast, path) end)
  end)
end

function Dialog:ondestroy()
  print('dialog script ends')
end

return Dialog
