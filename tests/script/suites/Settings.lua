-- Saved settings across two runs of the game: the first run saves, the second reads back.
local S = Orvo.SavaManager
local eq = check.eq

local run = tonumber(arg[1])
local suite = {}
local firstRunDefaults

-- The first run saves before any test runs, so that both runs read the same values.
if run == 1 then
  firstRunDefaults = {
    int = S.GetInt('runs', -1), string = S.GetString('name', 'none'), float = S.GetFloat('ratio', 0.5),
  }
  S.SaveInt('runs', 1)
  S.SaveString('name', "Zoë '); DROP TABLE x; --")
  S.SaveFloat('ratio', 0.25)
  S.SaveInt('min', -2147483648)
  S.SaveString('kind', 'text')
end

function suite.keysNeverSavedReadAsTheDefault()
  local defaults = firstRunDefaults
  if not defaults then return end
  eq(defaults.int, -1, 'an int')
  eq(defaults.string, 'none', 'a string')
  eq(defaults.float, 0.5, 'a float')
end

function suite.valuesOutliveTheRun()
  eq(S.GetInt('runs', -1), 1, 'the int of the first run')
  eq(S.GetString('name', 'none'), "Zoë '); DROP TABLE x; --", 'the string of the first run')
  eq(S.GetFloat('ratio', 0), 0.25, 'the float of the first run')
  eq(S.GetInt('min', 0), -2147483648, 'the smallest int')
end

function suite.anotherKindReadsAsTheDefault()
  eq(S.GetInt('kind', 7), 7, 'a string read as an int')
  eq(S.GetFloat('kind', 1.5), 1.5, 'a string read as a float')
  eq(S.GetString('runs', 'd'), 'd', 'an int read as a string')
end

function suite.disposeAndBadArguments()
  S.Instance:Dispose()
  eq(pcall(S.SaveInt, nil, 1), false, 'a key is needed')
  eq(S.GetInt('runs', -1), 1, 'still readable after Dispose')
end

return suite
