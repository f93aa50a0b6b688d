-- Paths, search lists and their operations as a game's scripts see them (loose-file mode on the
-- desktop development platform).
local C = Orvo.ConfigManager
local eq, fails = check.eq, check.fails

local suite = {}
-- The lists as the boot built them, before any test adds to them.
local built = {
  LuaSearchPaths = C.Instance.LuaSearchPaths,
  ResSearchPaths = C.Instance.ResSearchPaths,
  PbSearchPaths = C.Instance.PbSearchPaths,
}

function suite.settings()
  eq(C.IsUseAssetBundle, false, 'loose-file mode')
  eq(C.ServerMode, 0, 'ServerMode')
  eq(C.IsUseInnerTestServer, false, 'IsUseInnerTestServer')
  C.IsUseInnerTestServer = true
  eq(C.IsUseInnerTestServer, false, 'IsUseInnerTestServer after setting it')
  fails(function() C.ServerMode = 1 end, 'ServerMode')
  eq(Orvo.AppConst.GameFrameRate, 30, 'GameFrameRate')
end

function suite.managersAreNamedAfterTheirClass()
  for _, class in ipairs({'LoggerManager', 'ConfigManager', 'SavaManager', 'LuaManager'}) do
    local manager = Orvo[class].Instance
    eq(manager.name, class, class .. ' is named by its object')
    eq(manager.gameObject.transform.parent.gameObject.name, 'Orvo', class .. ' under the root')
  end
  local thing = Engine.GameObject.New('Thing'):AddComponent('LuaCSCoroutine')
  thing.name = 'Renamed'
  eq(thing.gameObject.name, 'Renamed', 'naming a component names its object')
end

function suite.folders()
  local data = C.BuildInPath
  assert(data:sub(-7) == '/Assets', data)
  eq(C.PlatformPath, 'android', 'PlatformPath')
  eq(C.WriteablePathRoot, data .. '/../files', 'WriteablePathRoot')
  eq(C.WriteablePath, data .. '/../files/0', 'WriteablePath')
  eq(C.ObbPath, data .. '/../', 'ObbPath')
  eq(C.ovStreamingAssetsPath, data .. '/StreamingAssets', 'ovStreamingAssetsPath')
  eq(C.BuildABPath, data .. '/StreamingAssets/android', 'BuildABPath')
  eq(C.AssetsUrlPath, 'file://' .. data .. '/StreamingAssets', 'AssetsUrlPath')
end

function suite.searchLists()
  local data = C.BuildInPath
  local cases = {
    {'LuaSearchPaths', data .. '/Lua/?.lua'},
    {'ResSearchPaths', data .. '/OVAssets'},
    {'PbSearchPaths', data .. '/Protobuf/?.pb'},
  }
  for _, case in ipairs(cases) do
    local list = built[case[1]]
    eq(#list, 1, case[1] .. ' size')
    eq(list[1], case[2], case[1] .. '[1]')
  end
end

function suite.addingPaths()
  local m = C.Instance
  local cases = {
    {'AddLuaSearchPath', 'LuaSearchPaths', '/mods/?.lua'},
    {'AddResSearchPath', 'ResSearchPaths', '/mods/res'},
    {'AddPbSearchPath', 'PbSearchPaths', '/mods/?.pb'},
  }
  for _, case in ipairs(cases) do
    local add, list, path = case[1], case[2], case[3]
    local first = m[list][1]
    eq(m[add](m, path, true), true, add .. ' new path')
    eq(m[list][1], path, add .. ' puts it first')
    eq(m[add](m, path, false), false, add .. ' present path')
    eq(m[list][1], path, add .. ' leaves it where it was')
    eq(m[list][2], first, add .. ' keeps the others')
    eq(m[add](m, path .. '2', false), true, add .. ' to the back')
    eq(m[list][#m[list]], path .. '2', add .. ' is last')
    fails(function() m[add](m, path) end, 'invalid arguments to Orvo.ConfigManager.' .. add .. '!')
  end
end

function suite.packagePaths()
  local cases = {
    {'', '?.lua'}, {'D:\\game\\lua', 'D:/game/lua/?.lua'}, {'/sd/lua/', '/sd/lua/?.lua'},
    {'a\\b\\', 'a/b/?.lua'},
  }
  for _, case in ipairs(cases) do eq(C.ToPackagePath(case[1]), case[2], 'ToPackagePath ' .. case[1]) end
  eq(C.Instance:AddSearchPath('/abs/lua'), '/abs/lua/?.lua', 'AddSearchPath')
  fails(function() C.Instance:AddSearchPath('rel/lua') end, 'rel/lua is not a full path')
end

return suite
