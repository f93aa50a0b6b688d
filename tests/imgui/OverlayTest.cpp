// The immediate-mode overlay: windows laid out by code every frame, buttons pressed by a down
// and an up on them, pointer input taken before the canvases, drawing above every canvas, and
// text measured by the painters.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/events/GraphicRaycaster.h"
#include "engine/imgui/OverlayWindow.h"
#include "engine/imgui/glyph/GlyphPainter.h"
#include "engine/imgui/null/NullPainter.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "imgui/OverlayFixture.h"

namespace {

using engine::InputEvent;

uint32_t Rgba(engine::Color c) {
  const auto channel = [](float v) { return static_cast<uint32_t>(std::lround(v * 255.0f)); };
  return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | 0xFF;
}

using engine::Overlay;
using engine::OverlayWindow;
using engine::Rect;

// A canvas button filling the screen (white), counting its clicks.
int* AddCanvasButton() {
  static int clicks = 0;
  clicks = 0;
  auto* canvas = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
  canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<engine::GraphicRaycaster>();
  auto* object = engine::GameObject::Create("Behind", engine::GameObject::TransformKind::Rect);
  object->GetTransform()->SetParent(canvas->GetTransform(), false);
  engine::RectTransform* rect = object->GetRectTransform();
  rect->SetAnchorMin({0, 0});
  rect->SetAnchorMax({1, 1});
  rect->SetSizeDelta({0, 0});
  object->AddComponent<engine::Image>();
  object->AddComponent<engine::Button>()->AddListener([] { ++clicks; });
  return &clicks;
}

// The window "Tools" at (60, 100), 240 x 200, with a label and a laid-out button "Go".
struct ToolsWindow {
  int presses = 0;
  Rect button;
  void Gui(Overlay& gui) {
    gui.Window(7, {60, 100, 240, 200}, "Tools", [this](OverlayWindow& w) {
      w.Label("Developer tools");
      const float top = w.GetRect().y + w.Cursor();
      if (w.Button("Go")) ++presses;
      button = {w.GetRect().x + 8, top, 240 - 16, 36};
    });
  }
};

TEST(Overlay, APressOnAWindowNeverReachesTheCanvasBehindIt) {
  orvo::test::OverlayFixture ui;
  int* behind = AddCanvasButton();
  ToolsWindow tools;
  Overlay::Current().AddGui([&](Overlay& gui) { tools.Gui(gui); });
  ui.player.Frames(1);
  ASSERT_NE(Overlay::Current().FindWindow(7), nullptr);
  const engine::Vector2 go = tools.button.Center();

  // On the overlay's button: pressed, and the canvas sees nothing.
  ui.Click(go.x, go.y);
  ui.player.Frames(1);
  EXPECT_EQ(tools.presses, 1);
  EXPECT_EQ(*behind, 0);

  // On the window but off its button: nobody is pressed.
  ui.Click(70, 290);
  ui.player.Frames(1);
  EXPECT_EQ(tools.presses, 1);
  EXPECT_EQ(*behind, 0);

  // Pressed on the button, released off it (over the canvas): no press, and no canvas click.
  ui.Pointer(InputEvent::Type::PointerDown, go.x, go.y);
  ui.player.Frames(1);
  ui.Pointer(InputEvent::Type::PointerMove, 10, 600);
  ui.Pointer(InputEvent::Type::PointerUp, 10, 600);
  ui.player.Frames(1);
  EXPECT_EQ(tools.presses, 1);
  EXPECT_EQ(*behind, 0);

  // Outside every window the canvas has the pointer as before.
  ui.Click(10, 600);
  ui.player.Frames(1);
  EXPECT_EQ(*behind, 1);
  EXPECT_EQ(tools.presses, 1);

  // A touch works like the mouse, across two frames.
  ui.Pointer(InputEvent::Type::PointerDown, go.x, go.y, 0);
  ui.player.Frames(1);
  ui.Pointer(InputEvent::Type::PointerUp, go.x, go.y, 0);
  ui.player.Frames(1);
  EXPECT_EQ(tools.presses, 2);
  EXPECT_EQ(*behind, 1);
}

TEST(Overlay, WindowsLiveOnlyWhileTheirCodeLaysThemOut) {
  orvo::test::OverlayFixture ui;
  int* behind = AddCanvasButton();
  bool open = true;
  const int id = Overlay::Current().AddGui([&](Overlay& gui) {
    if (open) gui.Window(3, {0, 0, 360, 640}, "All", nullptr);
  });
  ui.player.Frames(1);
  ASSERT_EQ(Overlay::Current().Windows().size(), 1u);
  EXPECT_EQ(Overlay::Current().Windows()[0].caption, "All");
  open = false;
  ui.player.Frames(1);
  EXPECT_TRUE(Overlay::Current().Windows().empty());
  // With the window gone, the screen is the canvas's again.
  ui.Click(100, 100);
  ui.player.Frames(1);
  EXPECT_EQ(*behind, 1);
  open = true;
  Overlay::Current().RemoveGui(id);
  ui.player.Frames(1);
  EXPECT_TRUE(Overlay::Current().Windows().empty());
}

TEST(Overlay, TheLastWindowLaidOutIsOnTopForDrawingAndInput) {
  orvo::test::OverlayFixture ui;
  AddCanvasButton();
  int under = 0, over = 0;
  Overlay::Current().AddGui([&](Overlay& gui) {
    gui.Window(1, {0, 0, 200, 200}, "Under", [&](OverlayWindow& w) {
      if (w.Button({0, 100, 200, 100}, "U")) ++under;
    });
    gui.Window(2, {100, 150, 200, 200}, "Over", [&](OverlayWindow& w) {
      if (w.Button({0, 0, 200, 200}, "O")) ++over;
    });
  });
  ui.player.Frames(1);
  ui.Click(150, 180);  // both buttons are there; the upper window takes it
  ui.Click(50, 180);   // only the lower one
  ui.player.Frames(1);
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 1);

  // Drawn above the canvas (white around them), the upper window over the lower one.
  const engine::Snapshot frame = ui.render->Capture();
  const engine::Color bar = Overlay::Current().Style().caption;
  const uint32_t caption = Rgba(bar);
  EXPECT_EQ(frame.PixelAt(350, 630), 0xFFFFFFFFu) << std::hex << frame.PixelAt(350, 630);
  EXPECT_EQ(frame.PixelAt(4, 4), caption) << std::hex << frame.PixelAt(4, 4);
  // Where they overlap, the upper window's button (all of that window) covers the lower one.
  EXPECT_EQ(frame.PixelAt(120, 190), Rgba(Overlay::Current().Style().button))
      << std::hex << frame.PixelAt(120, 190);
}

TEST(Overlay, WithoutARendererTheNullPainterStillLaysOut) {
  orvo::test::TestPlayer player;
  float textArea = 0;
  Overlay::Current().AddGui([&](Overlay& gui) {
    gui.Window(0, {0, 0, 200, 400}, "Headless", [&](OverlayWindow& w) {
      const float before = w.Cursor();
      w.TextArea("one\ntwo\nthree");
      textArea = w.Cursor() - before;
    });
  });
  player.Frames(1);
  EXPECT_NE(dynamic_cast<engine::NullPainter*>(&Overlay::Current().Painter()), nullptr);
  // Three lines at 1.2 of the text size, the padding above and below, the spacing after.
  const engine::OverlayStyle& style = Overlay::Current().Style();
  EXPECT_FLOAT_EQ(textArea,
                  3 * std::ceil(style.textSize * 1.2f) + 2 * style.padding + style.spacing);
  EXPECT_EQ(Overlay::Current().Windows().size(), 1u);
}

TEST(GlyphPainter, TextWrapsAtSpacesAroundChineseAndAtLineBreaks) {
  orvo::test::OverlayFixture ui;
  engine::GlyphPainter painter;
  const engine::Vector2 line = painter.MeasureText("alpha beta gamma", 16, 0);
  ASSERT_GT(line.x, 0);
  const float lineHeight = line.y;
  struct Case {
    const char* text;
    float wrap;
    float lines;
  };
  const Case cases[] = {
      {"alpha beta gamma", 0, 1},
      {"alpha beta gamma", line.x + 1, 1},
      {"alpha beta gamma", line.x * 0.7f, 2},  // "gamma" moves down whole
      {"alpha\nbeta\n\ngamma", 0, 4},
      {"abcdefghijklmnopqrstuvwxyz", 60, 5},  // a word longer than the line breaks anywhere
      {"\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", 40, 2},  // four CJK characters
  };
  for (const Case& c : cases) {
    const engine::Vector2 size = painter.MeasureText(c.text, 16, c.wrap);
    EXPECT_FLOAT_EQ(size.y, c.lines * lineHeight) << c.text << " at " << c.wrap;
    if (c.wrap > 0) {
      EXPECT_LE(size.x, c.wrap) << c.text;
    }
  }
  // A tab is as wide as four spaces.
  EXPECT_FLOAT_EQ(painter.MeasureText("a\tb", 16, 0).x, painter.MeasureText("a    b", 16, 0).x);
}

}  // namespace
