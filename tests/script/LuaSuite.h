#pragma once
// Lua-level suites run as real games through the host program. Each file in tests/script/suites
// returns a table of named test functions; the runner gives them the global `check` (eq, fails),
// calls them in name order inside one routine (on the scene manager's routine host, which
// scene loads leave alone), so that a test may wait for frames, and quits with 0 only when
// every test passed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace orvo::test {

inline constexpr const char* kLuaSuiteRunner = R"(
-- Checks the suites share: each raises an error that names what was checked.
check = {}
function check.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format('%s: expected %s, got %s', what, tostring(expected), tostring(actual)), 2)
  end
end
function check.fails(f, fragment)
  local ok, err = pcall(f)
  if ok then error('expected an error containing ' .. fragment, 2) end
  if not tostring(err):find(fragment, 1, true) then error('wrong error: ' .. tostring(err), 2) end
end

-- Helpers the suites share: wait frames inside the suite's routine; make UI objects.
support = {}
function support.frames(n)
  for _ = 1, n do coroutine.yield() end
end
function support.node(name, parent, w, h)
  local o = Engine.GameObject.New(name, 'RectTransform')
  if parent then o.transform:SetParent(parent.transform, false) end
  o.transform.sizeDelta = Vector2(w, h)
  return o
end
-- Anchored and pivoted at the parent's top-left corner: where list content starts.
function support.topLeft(o)
  o.transform.anchorMin = Vector2(0, 1)
  o.transform.anchorMax = Vector2(0, 1)
  o.transform.pivot = Vector2(0, 1)
  return o
end
-- A carousel of 120 x 160 items on a 300-unit arc under `parent`, its fields set before it
-- wakes, as a template would; `itemY` places the original item. Returns the carousel and its
-- content.
function support.carousel(parent, itemY)
  local holder = support.node('Carousel', parent, 720, 400)
  holder:SetActive(false)
  local content = support.topLeft(support.node('Content', holder, 720, 400))
  local item = support.node('Item', holder, 120, 160)
  if itemY then item.transform.anchoredPosition = Vector2(0, itemY) end
  local circle = holder:AddComponent('CircleScroll')
  circle.originalItem = item.transform
  circle.m_content = content.transform
  circle.radius = 300
  circle.centerPos = Vector2(360, 0)
  holder:SetActive(true)
  return circle, content
end

local suite = require 'suite'
local names = {}
for name, test in pairs(suite) do
  if type(test) == 'function' then names[#names + 1] = name end
end
table.sort(names)
local host = Orvo.SceneManager.Instance.LuaCSCoroutine
host:StartRoutine(function()
  local failed = 0
  for _, name in ipairs(names) do
    local ok, err = xpcall(suite[name], debug.traceback)
    if not ok then
      failed = failed + 1
      print('FAIL ' .. name .. ': ' .. tostring(err))
    end
  end
  Orvo.ForLua.ConsolePrint(string.format('suite finished: %d passed, %d failed',
                                         #names - failed, failed))
  Engine.Application.Quit(failed == 0 and 0 or 1)
end)
)";

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A game whose main.lua runs one suite.
class SuiteGame {
 public:
  explicit SuiteGame(const std::string& suite) {
    game_.Write("Assets/Lua/main.lua", kLuaSuiteRunner);
    game_.Write("Assets/Lua/suite.lua", ReadFile(std::filesystem::path(ORVO_SOURCE_DIR) /
                                                 "tests/script/suites" / (suite + ".lua")));
  }
  // A loose-file run of up to 600 frames of a tenth of a second.
  HostResult Run(const std::string& scriptArgs = "") const {
    return RunWith("--loose --fixed-dt 0.1 --frames 600", scriptArgs);
  }
  HostResult RunWith(const std::string& options, const std::string& scriptArgs = "") const {
    return RunOrvo("run " + game_.Str() + " --headless " + options + " -- " + scriptArgs);
  }
  HostResult Pack() const { return RunOrvo("pack " + game_.Str()); }
  // The log files the runs wrote.
  std::vector<std::filesystem::path> LogFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(game_.Path() / "files" / "log", ec))
      files.push_back(entry.path());
    return files;
  }
  TempDir& Folder() { return game_; }

 private:
  TempDir game_;
};

inline void ExpectPassed(const HostResult& result) {
  EXPECT_EQ(result.code, 0) << result.output;
  EXPECT_NE(result.output.find("suite finished: "), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("FAIL "), std::string::npos) << result.output;
}

}  // namespace orvo::test
