-- Logging switches and the run's log file as scripts reach them.
local LM, F = Orvo.LoggerManager, Orvo.FileUtil
local eq = check.eq

-- The lines of the run's log file, the only file in <writable root>/log (none before the
-- first write).
local function logLines()
  local ok, files = pcall(F.GetAllFilesInFolder, Orvo.ConfigManager.WriteablePathRoot .. '/log')
  if not ok then return {} end
  eq(#files, 1, 'log files of this run')
  local name = files[1]:match('[^/]+$')
  assert(name:match('^ovlog%-%d%d%d%d%-%d%d%-%d%d_%d%d_%d%d_%d%d_%d%d%d%.txt$'), name)
  return F.SafeReadAllLines(files[1]) or {}
end

local function find(lines, text)
  for i, line in ipairs(lines) do if line == text or line:sub(-(#text + 4)) == ' -- ' .. text then return i end end
end

local suite = {}

function suite.aSecondGathersLinesIntoTheFile()
  Orvo.ForLua.ConsolePrint('suite line {0}')
  Orvo.ForLua.ConsoleWarn('suite error\nsecond line')
  eq(find(logLines(), 'suite line {0}'), nil, 'nothing is written before a second has passed')
  Engine.Routine.WaitSeconds(1.5)
  local lines = logLines()
  local at = find(lines, 'suite line {0}')
  assert(at, 'the ordinary line was written')
  assert(lines[at]:match('^.+ %-%- suite line {0}$'), lines[at])
  eq(lines[at + 1], 'ERR:suite error', 'the error line follows, without a time stamp')
  eq(lines[at + 2], 'second line', 'a message with a line break spans two lines')
end

function suite.belowLevelTwoNothingReachesTheFile()
  LM.SetLogLevel(1)
  Orvo.ForLua.ConsolePrint('level one line')
  LM.SetLogLevel(0)
  Orvo.ForLua.ConsolePrint('level zero line')
  LM.SetLogLevel(3)
  Orvo.ForLua.ConsolePrint('level three line')
  LM.SetLogLevel(2)
  Engine.Routine.WaitSeconds(1.5)
  local lines = logLines()
  eq(find(lines, 'level one line'), nil, 'level 1')
  eq(find(lines, 'level zero line'), nil, 'level 0')
  eq(find(lines, 'level three line'), nil, 'level 3')
end

function suite.switchesAndDispose()
  LM.SetMessageBox(true)
  LM.SetMessageBox(false)
  eq(pcall(LM.SetLogLevel, {}), false, 'SetLogLevel needs a number')
  local manager = LM.Instance
  manager:Dispose()
  eq(LM.Instance, manager, 'Dispose does nothing')
  eq(manager.gameObject.name, 'LoggerManager', 'the manager object')
  eq(manager.gameObject.transform.parent.gameObject.name, 'Orvo', 'under the root')
end

return suite
