// The message box as a player sees it: the overlay window 0 captioned with its title, 80 % of
// the screen and centred, its text in a text area and the "OK" button where the box's geometry
// puts it; a replayed click on "OK" hides it.
#include <gtest/gtest.h>

#include <fstream>

#include "core/GUIMessageBox.h"
#include "engine/events/InputFile.h"
#include "engine/object/GameObject.h"
#include "imgui/OverlayFixture.h"

namespace {

using engine::Overlay;
using engine::OverlayCommand;

GUIMessageBox* ShowBox(const std::string& title, const std::string& content) {
  auto* box = engine::GameObject::Create("MsgBox")->AddComponent<GUIMessageBox>();
  box->Show(title, content);
  return box;
}

// The overlay's filled rectangles, in drawing order.
std::vector<engine::Rect> Fills() {
  std::vector<engine::Rect> fills;
  for (const OverlayCommand& c : Overlay::Current().Commands()) {
    if (c.kind == OverlayCommand::Kind::Fill) fills.push_back(c.rect);
  }
  return fills;
}

TEST(GUIMessageBox, IsWindowZeroAtEightyPercentCentredWithTheButtonWhereItsGeometrySays) {
  for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{360, 640}, std::pair{1000, 500}}) {
    orvo::test::OverlayFixture ui(w, h);
    ShowBox("LuaException", "attempt to index a nil value");
    ui.player.Frames(1);
    const Overlay& overlay = Overlay::Current();
    ASSERT_EQ(overlay.Windows().size(), 1u);
    const Overlay::WindowState& window = overlay.Windows()[0];
    EXPECT_EQ(window.id, 0);
    EXPECT_EQ(window.caption, "LuaException");
    const engine::Rect expected{w * 0.1f, h * 0.1f, w * 0.8f, h * 0.8f};
    EXPECT_EQ(window.rect, expected);
    EXPECT_EQ(window.rect, GUIMessageBox::WindowRect(w, h));
    // Window, caption bar, text area, button.
    const std::vector<engine::Rect> fills = Fills();
    ASSERT_EQ(fills.size(), 4u);
    const engine::OverlayStyle& style = overlay.Style();
    EXPECT_FLOAT_EQ(fills[2].y, window.rect.y + style.captionHeight + style.padding);
    const engine::Rect button{window.rect.x + w * 0.4f - 50, window.rect.y + h * 0.8f - 80, 100,
                              60};
    EXPECT_EQ(fills[3], button) << w << "x" << h;
  }
}

TEST(GUIMessageBox, AReplayedClickOnOkHidesItAndOnlyThere) {
  orvo::test::TempDir dir;
  orvo::test::OverlayFixture ui(360, 640);
  GUIMessageBox* box = ShowBox("Notice", "Saved.");
  // The button's middle in input-file coordinates (origin bottom-left): x 36 + 144 - 50 + 50,
  // y from the top 64 + 512 - 80 + 30.
  const engine::Rect ok = GUIMessageBox::ButtonRect(360, 640);
  const float x = 36 + ok.x + ok.width / 2, yTop = 64 + ok.y + ok.height / 2;
  const auto file = dir.Path() / "click.txt";
  std::ofstream(file) << "3 click 60 " << 640 - yTop << "   # on the box, off the button\n"
                      << "5 click " << x << " " << 640 - yTop << "\n";
  engine::InstallInputFiles(file.string(), "");
  ui.player.Frames(4);
  EXPECT_TRUE(box->IsShown());
  ui.player.Frames(1);
  EXPECT_FALSE(box->IsShown());
  ui.player.Frames(1);
  EXPECT_TRUE(Overlay::Current().Windows().empty());
}

TEST(GUIMessageBox, SnapshotsMatchTheirReferences) {
  orvo::test::OverlayFixture ui(360, 640);
  GUIMessageBox* box = ShowBox("LuaException",
                               "luaUpdate err : main:7: attempt to index a nil value (field "
                               "'player')\nstack traceback:\n\tmain:7: in function <main:5>");
  ui.player.Frames(1);
  orvo::test::ExpectMatchesReference(ui.render->Capture(), "message_box");
  // A disabled box draws nothing, and shows again when enabled.
  box->SetEnabled(false);
  ui.player.Frames(1);
  EXPECT_TRUE(Overlay::Current().Windows().empty());
  EXPECT_EQ(ui.render->Capture().PixelAt(180, 320), 0x000000FFu);
  box->SetEnabled(true);
  box->Show("Chinese",
            "\xe8\xb5\x84\xe6\xba\x90\xe5\x8a\xa0\xe8\xbd\xbd\xe5\xa4\xb1\xe8\xb4\xa5 "
            "(resource failed to load)");
  ui.player.Frames(1);
  orvo::test::ExpectMatchesReference(ui.render->Capture(), "message_box_cjk");
}

}  // namespace
