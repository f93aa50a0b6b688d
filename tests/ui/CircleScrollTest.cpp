// The carousel: the arc, positions and scales of the worked example, loads with their focus,
// drags, coasting and settling on virtual time with the focus events in order.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/events/PointerEventData.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "ui/CircleScroll.h"
#include "ui/ListFixture.h"

namespace {

using engine::Vector2;
using Orvo::CircleScroll;

// A carousel of radius 300 centred at x 360 of a 720-wide content, with the default arc
// (-180 ... 0 in steps of 30); its template cell sits at y -200.
struct Carousel {
  orvo::test::ListFixture ui;
  engine::GameObject* root = nullptr;
  engine::RectTransform* content = nullptr;
  CircleScroll* circle = nullptr;
  std::vector<std::string> events;

  explicit Carousel(int scaleSteps = 1) {
    ui.player.Frames(1);  // a frame time for drags
    root = ui.Rect("Carousel", {720, 400});
    root->SetActive(false);
    content = ui.Rect("Content", {720, 400}, root, true)->GetRectTransform();
    auto* item = ui.Rect("Item", {120, 160}, root)->GetRectTransform();
    item->SetAnchoredPosition({0, -200});
    circle = root->AddComponent<CircleScroll>();
    circle->originalItem = item;
    circle->m_content = content;
    circle->radius = 300;
    circle->centerPos = {360, 0};
    circle->scaleSteps = scaleSteps;
    root->SetActive(true);
    circle->RegisterEvent(std::function<void(int, std::string, engine::GameObject*)>(
        [this](int id, std::string command, engine::GameObject* cell) {
          events.push_back(std::to_string(id) + " " + command + " " +
                           (cell != nullptr ? cell->Name() : "-"));
        }));
  }

  const CircleScroll::CellItem& Item(int id) const {
    for (const auto& c : circle->Cells())
      if (c.id == id) return c;
    throw std::runtime_error("no cell " + std::to_string(id));
  }
  void Drag(float dx) {
    engine::PointerEventData data;
    data.delta = {dx, 0};
    circle->OnDrag(data);
  }
  void EndDrag() {
    engine::PointerEventData data;
    circle->OnEndDrag(data);
  }
  // The cell at the front, or -1.
  int Front() const {
    for (const auto& c : circle->Cells())
      if (std::fabs(c.angle + 90) < 1e-3f) return c.id;
    return -1;
  }
};

TEST(CircleScroll, TheArcHasSevenSlotsAndTheLayoutFollowsTheAngle) {
  Carousel c(2);
  EXPECT_EQ(c.circle->SlotAngles(), (std::vector<float>{-180, -150, -120, -90, -60, -30, 0}));
  const float step = std::fabs(300 * std::cos(-M_PI) - 300 * std::cos(-150 * M_PI / 180));
  struct Case {
    float angle, x, scale;
  };
  for (const Case& k : {
           Case{-90, 360, 1},
           Case{-120, 210, 0.925f},             // half of scaleSteps x stepAngle away
           Case{-150, 360 - 259.8076f, 0.85f},  // scaleSteps x stepAngle away: m_scale
           Case{-180, 60, 0.85f},
           Case{0, 660, 0.85f},
           Case{-240, 60 - 2 * step, 0.85f},  // the straight line beyond the left end
           Case{-195, 60 - 0.5f * step, 0.85f},
           Case{30, 660 + step, 0.85f},  // ... and beyond the right end
           Case{45, 660 + 1.5f * step, 0.85f},
       }) {
    EXPECT_NEAR(c.circle->PositionX(k.angle), k.x, 0.01) << k.angle;
    EXPECT_NEAR(c.circle->ScaleOf(k.angle), k.scale, 1e-4) << k.angle;
  }
  // Distance from the front: above 0 degrees it shrinks again.
  EXPECT_EQ(CircleScroll::FrontDistance(-180), 90);
  EXPECT_EQ(CircleScroll::FrontDistance(30), 60);
  EXPECT_EQ(CircleScroll::FrontDistance(-60), 30);
}

TEST(CircleScroll, TenItemsFocusedOnTheFifth) {
  Carousel c;
  c.circle->ResetCount(10, 5);
  struct Case {
    int id;
    float angle;
  };
  for (const Case& k : {Case{0, -240}, Case{1, -210}, Case{4, -120}, Case{5, -90}, Case{6, -60},
                        Case{7, -30}, Case{8, 0}, Case{9, 30}}) {
    const auto& item = c.Item(k.id);
    EXPECT_FLOAT_EQ(item.angle, k.angle) << k.id;
    EXPECT_NEAR(item.cell->AnchoredPosition().x, c.circle->PositionX(k.angle), 1e-3) << k.id;
    EXPECT_EQ(item.cell->AnchoredPosition().y, -200) << k.id;
    EXPECT_FLOAT_EQ(item.cell->LocalScale().x, k.id == 5 ? 1 : 0.85f) << k.id;
    EXPECT_EQ(item.cell->Pivot(), (Vector2{0.5f, 0}));
  }
  // Cells are named after their angle before the turn; the list is in angle order.
  EXPECT_EQ(c.Item(2).cell->GetGameObject()->Name(), "cell--120");
  EXPECT_EQ(c.Item(9).cell->GetGameObject()->Name(), "cell-90");
  for (size_t i = 1; i < c.circle->Cells().size(); ++i)
    EXPECT_LT(c.circle->Cells()[i - 1].angle, c.circle->Cells()[i].angle);
  std::vector<std::string> expected;
  for (int i = 0; i < 10; ++i) {
    expected.push_back(std::to_string(i) + " refresh " + c.Item(i).cell->GetGameObject()->Name());
    if (i == 5) expected.push_back("5 focus cell--30");
  }
  EXPECT_EQ(c.events, expected);
  EXPECT_EQ(c.circle->GetFocus(), 5);
  EXPECT_EQ(c.circle->GetFoucsName(), "cell--30");
  // The nearest cell is drawn on top.
  EXPECT_EQ(c.content->GetChild(c.content->ChildCount() - 1), c.Item(5).cell.Get());
}

TEST(CircleScroll, StartFocusOutOfRangeOrNegative) {
  Carousel c;
  c.circle->ResetCount(10, -1);  // the unturned arc: item circleSteps is at the front
  EXPECT_EQ(c.Front(), 3);
  EXPECT_EQ(c.circle->GetFocus(), 3);
  c.events.clear();
  c.circle->ResetCount(3, -1);  // nothing lands on the front: the focus stays
  EXPECT_EQ(c.Front(), -1);
  EXPECT_EQ(c.circle->GetFocus(), 3);
  EXPECT_EQ(c.events, (std::vector<std::string>{"0 refresh cell--180", "1 refresh cell--150",
                                                "2 refresh cell--120"}));
  EXPECT_EQ(c.circle->PoolSize(), 7u) << "cells of the first load wait for reuse";
  c.circle->ResetCount(4, 9);  // focus at or past the count: item 0
  EXPECT_EQ(c.Front(), 0);
  EXPECT_EQ(c.circle->GetFocus(), 0);
  EXPECT_THROW(c.circle->ResetCount(-1, 0), std::invalid_argument);
}

TEST(CircleScroll, ASwipeCoastsAndSettlesOnOneCellWithTheFocusEventsInOrder) {
  Carousel c;
  c.circle->ResetCount(10, 5);
  c.events.clear();
  c.Drag(-30);  // 900 px/s to the left
  c.Drag(-30);
  c.EndDrag();
  EXPECT_GT(c.circle->Velocity(), 100);
  c.ui.player.Frames(40);
  EXPECT_FALSE(c.circle->IsSettling());
  const int front = c.Front();
  ASSERT_GT(front, 5) << "turned left: a later item came to the front";
  EXPECT_EQ(c.circle->GetFocus(), front);
  // The cells keep their spacing.
  for (size_t i = 1; i < c.circle->Cells().size(); ++i)
    EXPECT_NEAR(c.circle->Cells()[i].angle - c.circle->Cells()[i - 1].angle, 30, 1e-3);
  // Each change of focus: the old one unfocused, then the new one focused, ending on the front.
  ASSERT_FALSE(c.events.empty());
  ASSERT_EQ(c.events.size() % 2, 0u) << ::testing::PrintToString(c.events);
  int focus = 5;
  for (size_t i = 0; i < c.events.size(); i += 2) {
    EXPECT_EQ(c.events[i].rfind(std::to_string(focus) + " unfocus ", 0), 0u) << c.events[i];
    const int next = std::stoi(c.events[i + 1]);
    EXPECT_NE(c.events[i + 1].find(" focus "), std::string::npos) << c.events[i + 1];
    focus = next;
  }
  EXPECT_EQ(focus, front);
}

TEST(CircleScroll, AHardSwipeRightPastTheArcSettlesOnTheSmallestAngle) {
  Carousel c;
  c.circle->ResetCount(10, 5);
  c.Drag(1000);  // 1000 px x 5 deg x 1/30 s: every cell passes 0 degrees
  c.EndDrag();
  c.ui.player.Frames(60);
  EXPECT_EQ(c.Front(), 0);
  EXPECT_EQ(c.circle->GetFocus(), 0);
}

TEST(CircleScroll, SetFocusSettlesAndADragCancelsTheSettling) {
  Carousel c;
  c.circle->ResetCount(10, 5);
  c.events.clear();
  const float before = c.Item(5).angle;
  c.circle->SetFocus(5);  // already the focus: nothing
  c.ui.player.Frames(10);
  EXPECT_TRUE(c.events.empty());
  EXPECT_EQ(c.Item(5).angle, before);

  c.circle->SetFocus(7);
  EXPECT_TRUE(c.circle->IsSettling());
  c.ui.player.Frames(10);
  EXPECT_EQ(c.Front(), 7);
  ASSERT_FALSE(c.events.empty());
  EXPECT_EQ(c.events.back(), "7 focus " + c.Item(7).cell->GetGameObject()->Name());

  c.circle->SetFocus(2);
  c.ui.player.Frames(1);
  c.Drag(0);  // a touch during the animation stops it where it is
  EXPECT_FALSE(c.circle->IsSettling());
  c.events.clear();
  c.ui.player.Frames(20);
  EXPECT_TRUE(c.events.empty()) << "no completion focus for a cancelled settle";
  EXPECT_NE(c.Front(), 2);
  c.circle->SetFocus(42);  // no such cell
  EXPECT_FALSE(c.circle->IsSettling());
}

TEST(CircleScroll, NothingMovesUntilTheFirstDragEndsAndClearDropsTheCallback) {
  Carousel c;
  c.circle->ResetCount(5, 2);
  const float before = c.Item(0).angle;
  c.ui.player.Frames(5);
  EXPECT_EQ(c.Item(0).angle, before);
  c.circle->Clear();
  c.events.clear();
  c.circle->SetFocus(0);
  c.ui.player.Frames(10);
  EXPECT_EQ(c.Front(), 0);
  EXPECT_TRUE(c.events.empty());
  // A reload during a settle stops it: the new cells are not turned.
  c.circle->SetFocus(4);
  c.ui.player.Frames(1);
  c.circle->ResetCount(5, 1);
  c.ui.player.Frames(10);
  EXPECT_EQ(c.Front(), 1);
}

TEST(CircleScroll, AScriptThatReloadsFromItsCallbackLeavesOneWholeLoad) {
  Carousel c;
  c.circle->ResetCount(10, 5);
  bool reloaded = false;
  c.circle->RegisterEvent(std::function<void(int, std::string, engine::GameObject*)>(
      [&](int, const std::string& command, engine::GameObject*) {
        if (command.compare("unfocus") == 0 && !reloaded) {
          reloaded = true;
          c.circle->ResetCount(10, 0);
        }
        if (command.compare("refresh") == 0 && reloaded) throw std::runtime_error("bad card");
      }));
  c.circle->SetFocus(8);
  c.ui.player.Frames(20);
  EXPECT_TRUE(reloaded);
  EXPECT_FALSE(c.circle->IsSettling()) << "the reload stopped the settle of the old load";
  EXPECT_EQ(c.circle->Cells().size(), 10u);
  EXPECT_EQ(c.Front(), 0);
  EXPECT_EQ(c.circle->Cells().size() + c.circle->PoolSize(), size_t(c.content->ChildCount()));
}

TEST(CircleScroll, EditorModePreviewsOneCellPerSlot) {
  Carousel c;
  c.circle->editorMode = true;
  c.ui.player.Frames(1);
  EXPECT_EQ(c.circle->Cells().size(), 7u);
  EXPECT_EQ(c.Front(), 3);
}

}  // namespace
