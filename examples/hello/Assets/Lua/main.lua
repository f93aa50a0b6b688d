-- The sample game's first chunk: the boot runs `require 'main'` once every manager exists.
print("hello from main.lua", #arg > 0 and ("with arguments: " .. table.concat(arg, " ")) or "")

local frames = 0
function Update(dt, unscaledDt) frames = frames + 1 end
function LateUpdate() end
function FixedUpdate(step) end
-- From here on the framework calls the three globals above.
Orvo.ForLua.startLuaLooper()

local host = Engine.GameObject.New("Sample"):AddComponent("LuaCSCoroutine")
host:StartRoutine(function()
  Engine.Routine.WaitSeconds(1)
  print(string.format("one second of game time: %d frames", frames))
  Engine.Application.Quit(0)
end)
