-- The framework classes scripts call: file utilities, saved settings, the log level, the
-- configuration, ForLua and the loaders' filter.
local T = {}

local function folder()
  return Engine.Application.persistentDataPath .. '/framework-suite'
end

function T.FileUtilWritesReadsAndLists()
  local FileUtil = Orvo.FileUtil
  local root = folder()
  assert(FileUtil.SafeWriteAllText(root .. '/a/one.TXT', 'hello') == true)
  assert(FileUtil.SafeWriteAllBytes(root .. '/two.bin', 'a\0b') == true)
  assert(FileUtil.IsExist(root .. '/a/one.TXT') and not FileUtil.IsExist(root .. '/none'))
  assert(FileUtil.SafeReadAllText(root .. '/a/one.TXT') == 'hello')
  assert(FileUtil.SafeReadAllBytes(root .. '/two.bin') == 'a\0b')
  assert(FileUtil.SafeReadAllBytes(root .. '/missing') == nil)
  assert(FileUtil.GetFileExtension('x/Y.TXT') == '.txt' and FileUtil.GetFileExtension('noext') == '')
  assert(FileUtil.FormatToEnginePath('a\\b/c') == 'a/b/c')
  local txt = FileUtil.GetSpecifyFilesInFolder(root, {'.txt'}, false)
  assert(#txt == 1 and txt[1]:find('one.TXT$'), #txt)
  local notTxt = FileUtil.GetSpecifyFilesInFolder(root, {'.txt'}, true)
  assert(#notTxt == 1 and notTxt[1]:find('two.bin$'))
  assert(#FileUtil.GetSpecifyFilesInFolder(root, '*.bin') == 1)
  assert(FileUtil.GetSpecifyFilesInFolder('', '*') == nil)
  local ok, err = pcall(FileUtil.GetSpecifyFilesInFolder, root, 5)
  assert(not ok and err:find('invalid arguments to Orvo.FileUtil.GetSpecifyFilesInFolder!', 1, true), err)
  assert(FileUtil.SafeDeleteDir(root) == true and not FileUtil.IsExist(root .. '/two.bin'))
  assert(FileUtil.AssetsFolderName == 'Assets')
end

function T.SavedSettingsRoundTrip()
  local S = Orvo.SavaManager
  S.SaveString('name', 'hero')
  S.SaveInt('level', 12)
  S.SaveFloat('volume', 0.5)
  assert(S.GetString('name', 'x') == 'hero' and S.GetInt('level', 0) == 12)
  assert(S.GetFloat('volume', 0) == 0.5 and S.GetInt('never', 7) == 7)
  -- An integer that does not fit is refused, never stored cut down.
  for _, bad in ipairs({2^40 + 5, 0/0, math.huge}) do
    local ok, err = pcall(S.SaveInt, 'level', bad)
    assert(not ok and err:find('bad argument #2 to Orvo.SavaManager.SaveInt', 1, true), err)
  end
  S.SaveInt('level', '0')
  assert(S.GetInt('level', 5) == 0)
  assert(S.Instance ~= nil and not IsNull(S.Instance))
  S.Instance:Dispose()
end

function T.LogLevelAndForLua()
  Orvo.LoggerManager.SetLogLevel(1)
  Orvo.ForLua.ConsolePrint('suite line {0}')
  Orvo.LoggerManager.SetLogLevel(0)
  Orvo.LoggerManager.SetMessageBox(false)
end

function T.ConfigurationAndLoaderFilter()
  local C = Orvo.ConfigManager
  assert(C.PlatformPath == 'android' and C.IsUseInnerTestServer == false)
  C.IsUseInnerTestServer = true
  assert(C.IsUseInnerTestServer == false)
  assert(C.ToPackagePath('') == '?.lua' and C.ToPackagePath('/sd/lua/') == '/sd/lua/?.lua')
  assert(Orvo.ResourceManager.IsLoadFromThisPath('/in/the/package.ov') == true)
  assert(Orvo.ResourceManager.IsLoadFromThisPath(C.WriteablePath .. '/missing.ov') == false)
  local ok, err = pcall(function() C.PlatformPath = 'ios' end)
  assert(not ok and err:find('read%-only'), err)
  assert(Orvo.AppConst.GameFrameRate == 30)
end

return T
