// Bad and borderline script input to the lists, the carousel, the widgets and the helpers,
// through the real bindings and the host program; and a failing list callback reaching the
// message box like any other script exception.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/imgui/Overlay.h"
#include "engine/render/Snapshot.h"

#include "script/LuaSuite.h"

namespace {

namespace fs = std::filesystem;

TEST(UIEdgeCasesSuite, BadInputNeitherCrashesNorLosesCallbacks) {
  const orvo::test::SuiteGame game("UIEdgeCases");
  const auto run = game.Run();
  orvo::test::ExpectPassed(run);
  // The errors a script author needs, once each.
  for (const char* line : {"UIScrollView 'List': constraint 0 is below 1",
                           "UIScrollView 'List': the callback for index 2 failed: ",
                           "CircleScroll 'Carousel': the callback for index 5 (focus) failed: ",
                           "UIScrollView 'List': no template cell (originalItem)"})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
}

// A list whose cell callback fails, with the message-box switch as given.
constexpr const char* kFailingList = R"(
Orvo.LoggerManager.SetMessageBox(%s)
local list = Engine.GameObject.New('List', 'RectTransform')
list.transform.sizeDelta = Vector2(300, 300)
local scroll = list:AddComponent('ScrollRect')
scroll.horizontal = false
local content = Engine.GameObject.New('Content', 'RectTransform')
content.transform:SetParent(list.transform, false)
scroll.content = content.transform
local item = Engine.GameObject.New('Item', 'RectTransform')
item.transform:SetParent(list.transform, false)
local view = list:AddComponent('UIScrollView')
view.originalItem = item.transform
view.cellSize = Vector2(100, 100)
view:RegisterEvent(function(index) if index == 1 then local cell = nil; print(cell.name) end end)
view:ResetCount(3)
)";

engine::Snapshot RunFailingList(const orvo::test::TempDir& dir, bool messageBox) {
  const fs::path game = dir.Path() / "game";
  fs::create_directories(game / "Assets/Lua");
  char main[2048];
  std::snprintf(main, sizeof main, kFailingList, messageBox ? "true" : "false");
  std::ofstream(game / "Assets/Lua/main.lua") << main;
  const fs::path png = dir.Path() / "shot.png";
  const auto run = orvo::test::RunOrvo("run '" + game.string() +
                                       "' --headless --frames 5 --fixed-dt 0.033 --screen "
                                       "360x640 --snapshot '" +
                                       png.string() + "'");
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("the callback for index 1 failed: "), std::string::npos) << run.output;
  return engine::Snapshot::ReadPng(png.string());
}

TEST(UIEdgeCasesSuite, AFailingListCallbackShowsTheMessageBoxWhenSwitchedOn) {
  const engine::OverlayStyle style;
  const auto channel = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
  const uint32_t caption = channel(style.caption.r) << 24 | channel(style.caption.g) << 16 |
                           channel(style.caption.b) << 8 | 0xFF;
  // The box covers 80 % of the screen, centred: its caption bar starts 10 % down.
  const int x = 180, y = 64 + 6;
  orvo::test::TempDir on, off;
  EXPECT_EQ(RunFailingList(on, true).PixelAt(x, y), caption);
  EXPECT_EQ(RunFailingList(off, false).PixelAt(x, y), 0x000000FFu);
}

}  // namespace
