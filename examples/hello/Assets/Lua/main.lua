-- The sample game's first chunk: the boot runs `require 'main'` once every manager exists.
print("hello from main.lua", #arg > 0 and ("with arguments: " .. table.concat(arg, " ")) or "")

local frames = 0
function Update(dt, unscaledDt) frames = frames + 1 end
function LateUpdate() end
function FixedUpdate(step) end
-- From here on the framework calls the three globals above.
Orvo.ForLua.startLuaLooper()

local bundles = Orvo.ConfigManager.IsUseAssetBundle
local from = bundles and "bundles" or "loose files"

-- The launch scene shows the star sprite (its file in loose-file mode, its bundle otherwise).
local backdrop = Engine.GameObject.Find("Backdrop"):GetComponent("Image")
print("scene sprite " .. backdrop.sprite.texture.width .. "x" .. backdrop.sprite.texture.height .. " from " .. from)

-- Templates and sprites load through the resource manager in asset-bundle mode.
if bundles then
  local badge = Orvo.SceneManager.Instance:LoadPrefabAndInstantiate("Assets/OVAssets/UI/Badge.tpl")
  local icon = badge:GetComponent("GameObjectSet"):getGameObject("icon"):GetComponent("Image")
  print("template " .. badge.name .. " shows a " .. icon.sprite.texture.width .. " pixel sprite")
  local star = Orvo.ResourceManager.LoadSprite("UI/icons/star.png")
  print("sprite through its wrapper: " .. tostring(star == icon.sprite))
end

-- JSON: the game's settings file, read with the native JSON module.
local json = require "rapidjson"
local settings = json.load(Engine.Application.dataPath .. "/Data/settings.json")
print("settings: " .. json.encode(settings, { sort_keys = true }))

-- Protobuf: the descriptor set (its file, or its bundle), one message there and back.
local pbc = require "pbc"
pbc.register(Orvo.ResourceManager.LoadProtoBuf("greeting"))
local bytes = pbc.encode("hello.Greeting", { text = settings.greeting, tags = { "sample", "pbc" } })
local greeting = pbc.decode("hello.Greeting", bytes)
print(string.format("protobuf round trip: %d bytes, %q, count %d (default), tags %s", #bytes,
  greeting.text, greeting.count, table.concat(greeting.tags, ",")))

local host = Engine.GameObject.New("Sample"):AddComponent("LuaCSCoroutine")
host:StartRoutine(function()
  Engine.Routine.WaitSeconds(1)
  print(string.format("one second of game time: %d frames", frames))
  Engine.Application.Quit(0)
end)
