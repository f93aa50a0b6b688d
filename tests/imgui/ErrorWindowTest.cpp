// Errors a person can see: the error window of the overlay, and whole runs of the host, in a
// real window under a virtual X server (the test runs itself again under xvfb-run when no
// display is there) and headless, where nothing changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/imgui/Clipboard.h"
#include "engine/imgui/ErrorWindow.h"
#include "engine/render/sdl/WindowOutput.h"
#include "imgui/OverlayFixture.h"
#include "script/HostRun.h"

namespace {

namespace fs = std::filesystem;
using engine::ErrorWindow;
using engine::Overlay;

bool HaveDisplay() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0';
}

// Runs this program's tests of `suite` again under a virtual X server.
void RunUnderXvfb(const std::string& suite) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const int status = std::system(
      ("xvfb-run -a '" + self + "' --gtest_filter=" + suite + ".* > /dev/null 2>&1").c_str());
  ASSERT_EQ(WEXITSTATUS(status), 0) << suite << " failed under xvfb-run";
}

// A game whose main.lua is `main`.
fs::path Game(const orvo::test::TempDir& dir, const std::string& main) {
  const fs::path game = dir.Path() / "game";
  fs::create_directories(game / "Assets/Lua");
  std::ofstream(game / "Assets/Lua/main.lua") << main;
  return game;
}

std::string RunArgs(const fs::path& game, const std::string& options) {
  return "run '" + game.string() + "' --frames 20 --fixed-dt 0.033 --screen 360x640 " + options;
}

TEST(ErrorWindow, KeepsEachDistinctErrorOnceLatestFirstAndCloses) {
  orvo::test::OverlayFixture ui;
  ErrorWindow errors(Overlay::Current());
  ui.player.Frames(1);
  EXPECT_TRUE(Overlay::Current().Windows().empty());
  errors.Add("first");
  errors.Add("every frame");
  errors.Add("every frame");
  ui.player.Frames(1);
  ASSERT_NE(Overlay::Current().FindWindow(ErrorWindow::kWindowId), nullptr);
  EXPECT_EQ(Overlay::Current().FindWindow(ErrorWindow::kWindowId)->caption, "3 errors");
  EXPECT_EQ(errors.Text(), "(2 times) every frame\n\nfirst");
  for (int i = 0; i < 30; ++i)
    errors.Add("error " + std::to_string(i));
  EXPECT_EQ(errors.Count(), 33u);
  EXPECT_EQ(errors.Text().find("first"), std::string::npos);  // only the latest 20 are kept
  // "Close" sits at the bottom right of the window (5 % in, 90 % wide, 60 % high).
  const engine::OverlayStyle& style = Overlay::Current().Style();
  const float bottom = 640 * 0.65f - style.padding - style.buttonHeight / 2;
  ui.Click(360 * 0.5f + 80, bottom);
  ui.player.Frames(2);
  EXPECT_FALSE(errors.IsShown());
  EXPECT_TRUE(Overlay::Current().Windows().empty());
  errors.Add("again");
  ui.player.Frames(1);
  EXPECT_TRUE(errors.IsShown());
}

TEST(ErrorWindowInAWindow, CopyPutsTheErrorsOnTheClipboard) {
  if (!HaveDisplay()) return RunUnderXvfb("ErrorWindowInAWindow");
  orvo::test::TestPlayer player;
  player->ScreenValues().width = 360;
  player->ScreenValues().height = 640;
  engine::RenderSystem render(player.Get(),
                              std::make_unique<engine::WindowOutput>("errors", 360, 640));
  ErrorWindow errors(Overlay::Current());
  errors.Add("main:3: attempt to call a nil value\nstack traceback:\n\tmain:3: in main chunk");
  ASSERT_TRUE(engine::SetClipboardText("something else"));
  player.Frames(1);
  // "Copy to clipboard" sits at the bottom left.
  const engine::OverlayStyle& style = Overlay::Current().Style();
  const float y = 640 - (640 * 0.65f - style.padding - style.buttonHeight / 2);
  for (const auto type :
       {engine::InputEvent::Type::PointerDown, engine::InputEvent::Type::PointerUp}) {
    engine::InputEvent e;
    e.type = type;
    e.position = {60, y};
    engine::EventSystem::Current().Post(e);
  }
  player.Frames(2);
  std::string copied;
  ASSERT_TRUE(engine::GetClipboardText(copied));
  EXPECT_EQ(copied, errors.Text());
}

// Update raises on its third call: a script exception caught and logged by the frame loop.
const char* kFailingUpdate = R"(
%s
local frames = 0
function Update()
  frames = frames + 1
  if frames == 3 then local player = nil; print(player.name) end
end
Orvo.ForLua.startLuaLooper()
)";

std::string FailingUpdate(bool messageBox) {
  char text[512];
  std::snprintf(text, sizeof text, kFailingUpdate,
                messageBox ? "Orvo.LoggerManager.SetMessageBox(true)" : "");
  return text;
}

TEST(ErrorsOnScreen, ABootErrorInAWindowShowsTheOverlayAndTheGameGoesOn) {
  if (!HaveDisplay()) return RunUnderXvfb("ErrorsOnScreen");
  orvo::test::TempDir dir;
  const fs::path game = Game(dir, "local function explode() error('the wall') end\nexplode()\n");
  const fs::path png = dir.Path() / "error.png";
  const auto windowed = orvo::test::RunOrvo(RunArgs(game, "--snapshot '" + png.string() + "'"));
  // It ran all its frames and ended normally: a headless run ends at the error with 1.
  EXPECT_EQ(windowed.code, 0) << windowed.output;
  EXPECT_EQ(windowed.output.find("running headless"), std::string::npos) << windowed.output;
  EXPECT_NE(windowed.output.find("main:1: the wall"), std::string::npos) << windowed.output;
  const engine::Snapshot frame = engine::Snapshot::ReadPng(png.string());
  // The error window's caption bar across the top, its dark text area below it.
  const engine::OverlayStyle style;
  const auto channel = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
  const uint32_t caption = channel(style.caption.r) << 24 | channel(style.caption.g) << 16 |
                           channel(style.caption.b) << 8 | 0xFF;
  EXPECT_EQ(frame.PixelAt(22, 36), caption) << std::hex << frame.PixelAt(22, 36);
  EXPECT_EQ(frame.PixelAt(300, 220), 0x0D0D12FFu) << std::hex << frame.PixelAt(300, 220);
  orvo::test::ExpectMatchesReference(frame, "boot_error_window");

  const auto headless = orvo::test::RunOrvo(RunArgs(game, "--headless"));
  EXPECT_EQ(headless.code, 1) << headless.output;

  // The message box draws in a window as it does off-screen.
  orvo::test::TempDir other;
  const fs::path box = other.Path() / "box.png";
  const auto shown = orvo::test::RunOrvo(
      RunArgs(Game(other, FailingUpdate(true)), "--snapshot '" + box.string() + "'"));
  ASSERT_EQ(shown.code, 0) << shown.output;
  EXPECT_EQ(shown.output.find("running headless"), std::string::npos) << shown.output;
  orvo::test::ExpectMatchesReference(engine::Snapshot::ReadPng(box.string()), "lua_exception_box");
}

TEST(MessageBoxOnErrors, WithTheSwitchOnAScriptExceptionShowsLuaException) {
  orvo::test::TempDir dir;
  const fs::path png = dir.Path() / "box.png";
  const auto on = orvo::test::RunOrvo(
      RunArgs(Game(dir, FailingUpdate(true)), "--headless --snapshot '" + png.string() + "'"));
  ASSERT_EQ(on.code, 0) << on.output;
  EXPECT_NE(on.output.find("luaUpdate err : "), std::string::npos) << on.output;
  orvo::test::ExpectMatchesReference(engine::Snapshot::ReadPng(png.string()), "lua_exception_box");

  // Off (the default): the same exception is logged and nothing is shown.
  orvo::test::TempDir other;
  const fs::path plain = other.Path() / "plain.png";
  const auto off = orvo::test::RunOrvo(
      RunArgs(Game(other, FailingUpdate(false)), "--headless --snapshot '" + plain.string() + "'"));
  ASSERT_EQ(off.code, 0) << off.output;
  EXPECT_NE(off.output.find("luaUpdate err : "), std::string::npos) << off.output;
  const engine::Snapshot frame = engine::Snapshot::ReadPng(plain.string());
  for (const auto& [x, y] : {std::pair{40, 70}, std::pair{180, 320}, std::pair{180, 500}})
    EXPECT_EQ(frame.PixelAt(x, y), 0x000000FFu) << x << "," << y;
}

}  // namespace
