-- File utilities as scripts call them: path forms, listings, folders and the Safe operations
-- with their failure values and their one error line (the runner's console check counts them).
local F = Orvo.FileUtil
local eq = check.eq
local base = Orvo.ConfigManager.WriteablePath .. '/files-suite'

local function names(list)
  local out = {}
  for i, path in ipairs(list) do out[i] = path:sub(#base + 2) end
  return table.concat(out, ',')
end

local suite = {}

function suite.pathForms()
  eq(F.AssetsFolderName, 'Assets', 'AssetsFolderName')
  eq(F.FormatToEnginePath('a\\b/c\\d'), 'a/b/c/d', 'FormatToEnginePath')
  eq(F.FormatToSysFilePath('a\\b/c/d'), 'a\\b\\c\\d', 'FormatToSysFilePath')
  eq(F.FullPathToAssetPath(Orvo.ConfigManager.BuildInPath .. '/Lua/main.lua'), 'Assets/Lua/main.lua',
     'FullPathToAssetPath inside')
  eq(F.FullPathToAssetPath('/elsewhere/x.lua'), nil, 'FullPathToAssetPath outside')
  for _, case in ipairs({{'a/b/FILE.TXT', '.txt'}, {'noext', ''}, {'x.tar.GZ', '.gz'}, {'dir.d/file', ''}}) do
    eq(F.GetFileExtension(case[1]), case[2], 'GetFileExtension ' .. case[1])
  end
end

function suite.writeReadAndList()
  assert(F.SafeClearDir(base))
  eq(F.SafeWriteAllText(base .. '/deep/a.txt', 'héllo\nworld'), true, 'write into a new folder')
  eq(F.SafeReadAllText(base .. '/deep/a.txt'), 'héllo\nworld', 'text')
  eq(F.SafeWriteAllBytes(base .. '/b.BIN', '\0\1\255'), true, 'bytes')
  eq(F.SafeReadAllBytes(base .. '/b.BIN'), '\0\1\255', 'bytes back')
  eq(F.SafeWriteAllLines(base .. '/l.txt', {'one', 'two'}), true, 'lines')
  eq(F.SafeAppendAllLines(base .. '/l.txt', {'three'}), true, 'append')
  eq(F.SafeAppendAllLines2(base .. '/l.txt', {'four'}), true, 'append2')
  eq(F.SafeReadAllText(base .. '/l.txt'), 'one\ntwo\nthree\nfour\n', 'each line ends in one line feed')
  local lines = F.SafeReadAllLines(base .. '/l.txt')
  eq(#lines, 4, 'line count')
  eq(lines[4], 'four', 'last line')

  eq(names(F.GetAllFilesInFolder(base)), 'b.BIN,deep/a.txt,l.txt', 'all files')
  eq(names(F.GetSpecifyFilesInFolder(base, {'.txt'}, false)), 'deep/a.txt,l.txt', 'only .txt')
  eq(names(F.GetSpecifyFilesInFolder(base, {'.txt'}, true)), 'b.BIN', 'all but .txt')
  eq(names(F.GetSpecifyFilesInFolder(base, {'.TXT'}, false)), '', 'upper case matches nothing')
  eq(names(F.GetSpecifyFilesInFolder(base, nil, false)), 'b.BIN,deep/a.txt,l.txt', 'no list')
  eq(names(F.GetSpecifyFilesInFolder(base, '?.txt')), 'deep/a.txt,l.txt', 'pattern')
  eq(F.GetSpecifyFilesInFolder('', '*'), nil, 'empty path')
  eq(F.GetAllFilesInFolder(''), nil, 'empty path, all files')
  local ok, err = pcall(F.GetSpecifyFilesInFolder, base, 5)
  eq(ok, false, 'neither form')
  eq(err, 'invalid arguments to Orvo.FileUtil.GetSpecifyFilesInFolder!', 'its message')
  eq(names(F.GetAllDirsInFolder(base)), 'deep', 'folders')
  eq(pcall(F.GetAllDirsInFolder, base .. '/missing'), false, 'listing a missing folder raises')
  eq(F.IsExist(base .. '/l.txt'), true, 'IsExist file')
  eq(F.IsExist(base .. '/deep'), false, 'IsExist folder')
end

function suite.missingThingsAreNotFailures()
  local missing = base .. '/missing'
  assert(F.SafeWriteAllText(base .. '/l.txt', 'kept'))
  eq(F.SafeReadAllBytes(missing), nil, 'read bytes')
  eq(F.SafeReadAllText(missing), nil, 'read text')
  eq(F.SafeReadAllLines(missing), nil, 'read lines')
  eq(F.SafeReadAllText(''), nil, 'read empty path')
  eq(F.SafeWriteAllText('', 'x'), false, 'write empty path')
  eq(F.SafeAppendAllLines2('', {'x'}), false, 'append empty path')
  eq(F.SafeDeleteDir(missing), true, 'delete a missing folder')
  eq(F.SafeDeleteFile(missing), true, 'delete a missing file')
  eq(F.SafeDeleteFile(''), true, 'delete an empty path')
  eq(F.SafeRenameFile(missing, base .. '/l.txt'), true, 'rename a missing source')
  eq(F.IsExist(base .. '/l.txt'), true, 'the target stays')
  eq(F.SafeRenameFile('', 'x'), false, 'rename an empty source')
  eq(F.SafeCopyFile(missing, base .. '/c.txt'), false, 'copy a missing source')
  eq(F.SafeClearDir(''), true, 'clear an empty path')
  eq(F.SafeClearDir(missing .. '/made'), true, 'clear a missing folder')
  eq(#F.GetAllFilesInFolder(missing .. '/made'), 0, 'it exists now')
end

function suite.renameCopyAndDelete()
  assert(F.SafeWriteAllText(base .. '/src.txt', 'new'))
  assert(F.SafeWriteAllText(base .. '/dst.txt', 'old'))
  eq(F.SafeRenameFile(base .. '/src.txt', base .. '/dst.txt'), true, 'rename over a target')
  eq(F.SafeReadAllText(base .. '/dst.txt'), 'new', 'the target is replaced')
  eq(F.IsExist(base .. '/src.txt'), false, 'the source is gone')
  eq(F.SafeCopyFile(base .. '/dst.txt', base .. '/copies/c.txt'), true, 'copy into a new folder')
  eq(F.SafeReadAllText(base .. '/copies/c.txt'), 'new', 'copied text')
  eq(F.SafeDeleteFile(base .. '/copies/c.txt'), true, 'delete')
  eq(F.IsExist(base .. '/copies/c.txt'), false, 'deleted')
  F.CheckFileAndCreateDirWhenNeeded(base .. '/made/for/file.txt')
  F.CheckDirAndCreateWhenNeeded(base .. '/made/dir')
  eq(names(F.GetAllDirsInFolder(base .. '/made')), 'made/dir,made/for', 'created folders')
  F.DeleteDirectory(base .. '/made')
  eq(pcall(F.GetAllDirsInFolder, base .. '/made'), false, 'DeleteDirectory removed it')
  eq(pcall(F.DeleteDirectory, base .. '/made'), false, 'DeleteDirectory of a missing folder raises')
end

-- Each of these logs exactly one error line, which the runner checks on the console.
function suite.wrongKindsOfPathFailWithOneLine()
  assert(F.SafeWriteAllText(base .. '/file.txt', 'x'))
  assert(F.SafeWriteAllText(base .. '/deep/a.txt', 'x'))
  local cases = {
    {function() return F.SafeReadAllText(base .. '/deep') end, nil},
    {function() return F.SafeWriteAllText(base .. '/deep', 'x') end, false},
    {function() return F.SafeDeleteFile(base .. '/deep') end, false},
    {function() return F.SafeDeleteDir(base .. '/file.txt') end, false},
    {function() return F.SafeClearDir(base .. '/file.txt') end, false},
    {function() return F.SafeCopyFile(base .. '/file.txt', base .. '/deep') end, false},
  }
  for i, case in ipairs(cases) do eq(case[1](), case[2], 'case ' .. i) end
  assert(F.SafeDeleteDir(base))
end

return suite
