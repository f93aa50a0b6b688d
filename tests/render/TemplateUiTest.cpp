// A UI authored in a template: rect transforms and every drawing component's fields.
#include <gtest/gtest.h>

#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "render/UIFixture.h"
#include "support/ContentFixtures.h"

namespace {

// Takes one JSON text through three stages: parsed and instantiated to check fields, drawn to
// check pixels, and written back to check that the rectangle survives a round trip.
TEST(TemplateUi, AWindowTemplateCarriesRectsAndFieldsAndDraws) {
  // Comes before parsing, because the JSON refers to its components by type name.
  engine::RegisterUITypes();
  orvo::test::UIFixture ui(720, 1280);
  // The frame is pure green and the title pure red, so the pixel counts further down can tell
  // which of the two was drawn.
  ui.player.Game().Write("Assets/UI/frame.png", orvo::test::MakePng(12, 12, 0x00FF00FF));
  ui.player.Game().Write(
      "Assets/UI/frame.sprite",
      R"({"texture": {"$asset": "Assets/UI/frame.png"}, "border": [3, 3, 3, 3]})");
  ui.player->Assets().SetLooseFolder((ui.player.Game().Path() / "Assets").string());
  // The reference resolution equals the 720 by 1280 screen, so one canvas unit is one pixel. The
  // Image type 1 is read back below as Sliced, which uses the sprite's border of 3.
  const std::string json = R"({"objects": [{"name": "Window",
    "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    "components": [
      {"type": "Canvas", "fields": {"sortingOrder": 4, "overrideSorting": true}},
      {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [720, 1280],
                                          "matchWidthOrHeight": 0.5}},
      {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": false}}],
    "children": [
      {"name": "Panel", "transform": {"rect": {"anchoredPosition": [0, 100], "sizeDelta": [300, 200],
                                               "pivot": [0.5, 0.5]}},
       "components": [
         {"type": "Image", "fields": {"sprite": {"$asset": "Assets/UI/frame.sprite", "type": "Sprite"},
                                      "type": 1, "color": [1, 1, 1, 1], "raycastTarget": false}},
         {"type": "Mask", "fields": {"showMaskGraphic": false}}],
       "children": [
         {"name": "Title", "transform": {"rect": {"sizeDelta": [280, 40]}},
          "components": [{"type": "Text", "fields": {"text": "标题 Title", "fontSize": 30,
                                                     "alignment": 4, "color": [1, 0, 0, 1]}}]}]},
      {"name": "Eye", "components": [{"type": "Camera", "fields": {"tag": "UICamera", "depth": 2,
                                                                  "orthographicSize": 640}}]}]}]})";
  engine::Template* tpl = engine::Template::Parse(json, "window.tpl", ui.player->Assets());
  engine::GameObject* window = tpl->Instantiate();
  ASSERT_NE(window, nullptr);
  auto* canvas = window->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->SortingOrder(), 4);
  // One half is exact in binary, so a plain equality check is enough.
  EXPECT_EQ(window->GetComponent<engine::CanvasScaler>()->MatchWidthOrHeight(), 0.5f);
  EXPECT_FALSE(window->GetComponent<engine::CanvasGroup>()->Interactable());
  engine::Transform* panel = window->GetTransform()->Find("Panel");
  ASSERT_NE(panel, nullptr);
  // Panel must have been created with a rect transform, or the size check on the next line would
  // go through a null pointer.
  ASSERT_NE(panel->GetGameObject()->GetRectTransform(), nullptr);
  EXPECT_EQ(panel->GetGameObject()->GetRectTransform()->SizeDelta(), (engine::Vector2{300, 200}));
  auto* image = panel->GetGameObject()->GetComponent<engine::Image>();
  EXPECT_EQ(image->GetType(), engine::Image::Type::Sliced);
  EXPECT_EQ(image->sprite()->Border(), (engine::Vector4{3, 3, 3, 3}));
  EXPECT_FALSE(image->RaycastTarget());
  EXPECT_FALSE(panel->GetGameObject()->GetComponent<engine::Mask>()->ShowMaskGraphic());
  auto* title =
      window->GetTransform()->Find("Panel/Title")->GetGameObject()->GetComponent<engine::Text>();
  EXPECT_EQ(title->GetText(), "标题 Title");
  EXPECT_EQ(title->FontSize(), 30);
  auto* eye = window->GetTransform()->Find("Eye")->GetGameObject()->GetComponent<engine::Camera>();
  EXPECT_EQ(eye->Tag(), "UICamera");
  EXPECT_EQ(eye->OrthographicSize(), 640);

  // The mask's own image is hidden; the title draws in half-transparent red inside it.
  const engine::Snapshot s = ui.render->Capture();
  // The screen centre is (360, 640) and Panel sits 100 units above it, so its centre is at row 540
  // counted from the top. With a size of 300 by 200 it covers columns 210 to 510 and rows 440 to
  // 640. The loops stay inside that area and span the 280 units of the title, columns 220 to 500.
  int red = 0, green = 0;
  for (int y = 440; y < 600; ++y) {
    for (int x = 220; x < 500; ++x) {
      const uint32_t p = s.PixelAt(x, y);
      // Red is the top byte and green the next one. The group's alpha of 0.5 takes full red from
      // 255 to about 128, which still clears the threshold of 60.
      if ((p >> 24) > 60 && ((p >> 16) & 0xFF) < 30) ++red;
      if (((p >> 16) & 0xFF) > 60) ++green;
    }
  }
  EXPECT_GT(red, 50);
  // A frame drawn at half alpha would leave green well above 60, so a count of zero shows that the
  // mask's own image stayed hidden.
  EXPECT_EQ(green, 0);

  // Written back, the rect values survive.
  const engine::SceneDescription scene = engine::SceneFile::Parse(json, "w", "window.tpl");
  const std::string again = engine::SceneFile::Write(scene);
  // Compares parsed values and not the two texts, so formatting may differ. The first child of the
  // first root is Panel, whose rectangle has an offset, a size and a pivot to lose.
  EXPECT_EQ(engine::SceneFile::Parse(again, "w", "again").roots[0].children[0].transform.rect,
            scene.roots[0].children[0].transform.rect);
}

}  // namespace
