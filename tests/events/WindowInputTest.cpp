// The input of a real window (under a virtual X server when no display is there): SDL mouse and
// key events from the window's queue reach the event system, click a button and are recorded
// in the input-file format, which replays to the same click.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/events/EventSystem.h"
#include "engine/events/GraphicRaycaster.h"
#include "engine/events/InputFile.h"
#include "engine/events/sdl/SdlInput.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/null/NullOutput.h"
#include "engine/render/sdl/WindowOutput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

// A 100 x 100 button in the middle of a 360 x 640 screen; returns its click counter.
int* AddButton() {
  static int clicks = 0;
  clicks = 0;
  auto* canvas = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::GraphicRaycaster>();
  auto* object = engine::GameObject::Create("OK", engine::GameObject::TransformKind::Rect);
  object->GetTransform()->SetParent(canvas->GetTransform(), false);
  object->AddComponent<engine::Image>();
  object->AddComponent<engine::Button>()->AddListener([] { ++clicks; });
  return &clicks;
}

void Push(SDL_Event e) {
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(WindowInput, AWindowsMouseAndKeysClickAndAreRecorded) {
  if (std::getenv("DISPLAY") == nullptr || std::string(std::getenv("DISPLAY")).empty()) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const int status = std::system(
        ("xvfb-run -a '" + self + "' --gtest_filter=WindowInput.* > /dev/null 2>&1").c_str());
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the window input test failed under xvfb-run";
    return;
  }
  orvo::test::TempDir dir;
  const std::string recording = (dir.Path() / "recorded.txt").string();
  {
    orvo::test::TestPlayer player(0.05);
    player->ScreenValues().width = 360;
    player->ScreenValues().height = 640;
    auto window = std::make_unique<engine::WindowOutput>("input test", 360, 640);
    engine::WindowOutput& output = *window;
    engine::RenderSystem render(player.Get(), std::move(window));
    engine::AttachWindowInput(output);
    engine::InstallInputFiles("", recording);
    int* clicks = AddButton();
    player.Frames(1);

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 180;
    e.motion.y = 320;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 180;
    e.button.y = 320;
    Push(e);
    e.type = SDL_MOUSEBUTTONUP;
    Push(e);
    e = SDL_Event{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    Push(e);
    player.Frames(3);
    EXPECT_EQ(*clicks, 1);
    EXPECT_TRUE(engine::EventSystem::Current().Input().GetKey(engine::Key::Escape));
  }
  std::ifstream in(recording);
  std::stringstream text;
  text << in.rdbuf();
  const auto events = engine::ParseInputFile(text.str(), recording);
  std::string lines;
  for (const auto& t : events)
    lines += engine::FormatInputEvent(0, t.event).substr(2) + "\n";
  // The X server may report the pointer entering the window too: moves before ours are real.
  EXPECT_NE(lines.find("move 180 320\ndown 180 320\nup 180 320\nkey-down Escape\n"),
            std::string::npos)
      << text.str();

  // The recording replays to the same click, headless.
  orvo::test::TestPlayer player(0.05);
  player->ScreenValues().width = 360;
  player->ScreenValues().height = 640;
  engine::RenderSystem render(player.Get(), std::make_unique<engine::NullOutput>());
  engine::InstallInputFiles(recording, "");
  int* clicks = AddButton();
  player.Frames(5);
  EXPECT_EQ(*clicks, 1);
}

}  // namespace
