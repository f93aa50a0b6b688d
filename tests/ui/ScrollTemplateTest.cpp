// The list components authored in a template: every field read, references resolved inside
// the copy, and the first frame loading the authored count.
#include <gtest/gtest.h>

#include "engine/object/RectTransform.h"
#include "engine/scene/Template.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/WidgetTypes.h"
#include "ui/CircleScroll.h"
#include "ui/ListFixture.h"
#include "ui/OVScrollRect.h"
#include "ui/UIScrollView.h"

namespace {

using engine::Vector2;

// Reference paths start below the root, so "List/Item" is the Item child of List inside Window.
// The view's fields name no scrollRect and List's Item is not marked inactive; the test expects
// both to be settled by the time Instantiate returns.
constexpr const char* kTemplate = R"({"objects": [{"name": "Window",
  "transform": {"rect": {"sizeDelta": [720, 1280]}},
  "children": [
    {"name": "List", "transform": {"rect": {"sizeDelta": [450, 330]}},
     "components": [
       {"type": "OVScrollRect", "fields": {"horizontal": false, "distance": [440, -1],
                                           "content": {"$ref": "List/Content", "component": "RectTransform"}}},
       {"type": "UIScrollView", "fields": {
          "originalItem": {"$ref": "List/Item", "component": "RectTransform"},
          "contentPadding": {"left": 1, "right": 2, "top": 3, "bottom": 4},
          "cellSize": [100, 100], "cellSpace": [10, 10], "constraint": 4, "initCount": 25}}],
     "children": [
       {"name": "Content", "transform": {"rect": {"anchorMin": [0, 1], "anchorMax": [0, 1],
                                                  "pivot": [0, 1], "sizeDelta": [450, 0]}}},
       {"name": "Item", "transform": {"rect": {"sizeDelta": [100, 100]}},
        "components": [{"type": "Image"}]}]},
    {"name": "Carousel", "transform": {"rect": {"sizeDelta": [720, 300]}},
     "components": [{"type": "CircleScroll", "fields": {
        "editorMode": true, "radius": 300, "stepAngle": 25, "circleSteps": 2, "scaleSteps": 2,
        "centerPos": [360, 0], "m_scale": 0.7, "threshold": 50, "backSpeed": 0.3,
        "deceleration": 0.2, "del2delAngle": 4,
        "originalItem": {"$ref": "Carousel/Item", "component": "RectTransform"},
        "m_content": {"$ref": "Carousel", "component": "RectTransform"}}}],
     "children": [{"name": "Item", "transform": {"rect": {"anchoredPosition": [0, -150],
                                                          "sizeDelta": [120, 160]}}}]}]}]})";

TEST(ScrollTemplate, AuthoredListsLoadOnTheirFirstFrame) {
  orvo::test::ListFixture ui;
  // Types are registered before Parse, since the template names its components by string.
  engine::RegisterUITypes();
  engine::RegisterWidgetTypes();
  engine::Template* tpl = engine::Template::Parse(kTemplate, "lists.tpl", ui.player->Assets());
  engine::GameObject* window = tpl->Instantiate(ui.canvas->GetTransform());
  ASSERT_NE(window, nullptr);
  engine::GameObject* list = window->GetTransform()->Find("List")->GetGameObject();
  auto* view = list->GetComponent<Orvo::UIScrollView>();
  auto* scroll = list->GetComponent<Orvo::OVScrollRect>();
  // Fatal checks, because the lines below dereference both pointers.
  ASSERT_NE(view, nullptr);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(view->scrollRect.Get(), scroll) << "the scroll rect of its own object";
  EXPECT_EQ(scroll->distance, (Vector2{440, -1}));
  EXPECT_EQ(view->contentPadding, (Orvo::Padding{1, 2, 3, 4}));
  EXPECT_EQ(view->cellSize, (Vector2{100, 100}));
  EXPECT_EQ(view->constraint, 4);
  // The parent is the instantiated List, so the reference points at this copy's Item.
  EXPECT_EQ(view->originalItem->GetGameObject()->GetTransform()->Parent(), list->GetTransform());
  // The item serves as the pattern for the cells and must not show up as an extra one itself.
  EXPECT_FALSE(view->originalItem->GetGameObject()->ActiveSelf());

  auto* circle =
      window->GetTransform()->Find("Carousel")->GetGameObject()->GetComponent<Orvo::CircleScroll>();
  ASSERT_NE(circle, nullptr);
  // Two circleSteps give two slots on each side of the middle one at -90, 25 degrees apart: -90 -
  // 2 * 25 = -140 and -90 + 2 * 25 = -40. They are there before any frame has run.
  EXPECT_EQ(circle->SlotAngles(), (std::vector<float>{-140, -115, -90, -65, -40}));
  EXPECT_EQ(circle->m_scale, 0.7f);
  EXPECT_EQ(circle->backSpeed, 0.3f);
  EXPECT_EQ(circle->del2delAngle, 4.0f);

  // The checks above hold straight after Instantiate; the counts and cells below need this frame.
  ui.player.Frames(1);
  EXPECT_EQ(view->CurrentCount(), 25);
  // Only part of the 25 cells is live: four rows of four, where the 330 units of list height span
  // three rows of 100 + 10.
  EXPECT_EQ(view->LiveCount(), 16u);
  // Indices start at 0 and a row holds four, so 5 is the second cell of the second row: one step
  // of 110 plus 10 in each direction.
  EXPECT_EQ(view->CellAt(5)->AnchoredPosition(), (Vector2{120, -120}));
  // The preview: one cell per slot, at the template's height.
  ASSERT_EQ(circle->Cells().size(), 5u);
  // Slot 2 is the middle of the five, the one at -90 degrees.
  EXPECT_EQ(circle->GetFocus(), 2);
  EXPECT_EQ(circle->Cells()[0].cell->AnchoredPosition().y, -150);
  // Slot 1 is one of the two scaleSteps away from the focus: 1 - 0.3 / 2 = 0.85.
  EXPECT_NEAR(circle->Cells()[1].cell->LocalScale().x, 0.85f, 1e-5);  // half way to 0.7
}

}  // namespace
