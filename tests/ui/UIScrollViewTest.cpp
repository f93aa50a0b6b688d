// The recycled list and grid: layout, the live window while scrolling, the pool, reloads and
// bad settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "ui/ListFixture.h"
#include "ui/UIScrollView.h"

namespace {

using engine::Vector2;
using Orvo::UIScrollView;

// The worked example: 25 items, 4 per line, vertical, 100 x 100 cells with 10 x 10 gaps in a
// viewport 330 high (450 wide).
struct Grid {
  orvo::test::ListFixture ui;
  orvo::test::ListFixture::ListObjects objects;
  UIScrollView* view = nullptr;
  std::vector<std::pair<int, std::string>> calls;

  explicit Grid(bool horizontal = false, Vector2 viewSize = {450, 330}, int constraint = 4) {
    objects = ui.ScrollList(viewSize, horizontal);
    view = objects.list->AddComponent<UIScrollView>();
    view->originalItem = objects.item;
    view->cellSize = {100, 100};
    view->cellSpace = {10, 10};
    view->constraint = constraint;
    objects.list->SetActive(true);
    view->RegisterEvent(std::function<void(int, engine::GameObject*)>(
        [this](int index, engine::GameObject* cell) { calls.emplace_back(index, cell->Name()); }));
  }

  // Scrolls so that the content's top edge is `offset` above the viewport's top edge.
  void ScrollTo(float offset) {
    view->OnScrollValueChanged({0, 1 - offset / view->TotalDistanceToScroll()});
  }
  std::vector<int> CalledIndexes() const {
    std::vector<int> out;
    for (const auto& c : calls)
      out.push_back(c.first);
    return out;
  }
  std::vector<int> LiveIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < view->CurrentCount(); ++i)
      if (view->CellAt(i) != nullptr) out.push_back(i);
    return out;
  }
  // Every cell the list ever made: the template's copies under the content (the template
  // itself lies outside it).
  int CellObjects() const { return objects.content->ChildCount(); }
};

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i)
    out.push_back(i);
  return out;
}

TEST(UIScrollView, TheWorkedGridExampleLaysOutSixteenCells) {
  Grid g;
  g.view->ResetCount(25);
  EXPECT_EQ(g.objects.content->SizeDelta().y, 770);  // 7 lines of 110
  EXPECT_FALSE(g.view->AllVisible());
  EXPECT_EQ(g.view->TotalDistanceToScroll(), 440);
  EXPECT_EQ(g.CalledIndexes(), Range(0, 15));  // min(25, 4 x (3 + 1))
  EXPECT_FALSE(g.objects.item->GetGameObject()->ActiveSelf()) << "the template is never shown";
  struct Case {
    int index;
    Vector2 at;
  };
  for (const Case& c :
       {Case{0, {10, -10}}, Case{3, {340, -10}}, Case{5, {120, -120}}, Case{15, {340, -340}}}) {
    engine::RectTransform* cell = g.view->CellAt(c.index);
    ASSERT_NE(cell, nullptr) << c.index;
    EXPECT_EQ(cell->AnchoredPosition(), c.at) << c.index;
    EXPECT_EQ(cell->Pivot(), (Vector2{0, 1}));
    EXPECT_EQ(cell->AnchorMin(), (Vector2{0, 1}));
    EXPECT_TRUE(cell->GetGameObject()->ActiveSelf());
    EXPECT_EQ(g.view->GetItem(c.index), "cell-" + std::to_string(c.index));
  }
  EXPECT_EQ(g.view->GetItem(16), std::nullopt);
  EXPECT_EQ(g.view->GetItem(-1), std::nullopt);
  // Each new cell is the content's last child when its callback runs: index order.
  EXPECT_EQ(g.objects.content->GetChild(g.CellObjects() - 1)->GetGameObject()->Name(), "cell-15");
}

TEST(UIScrollView, AHorizontalListRunsItsLinesAlongX) {
  Grid g(true, {330, 450}, 2);
  g.view->ResetCount(9);  // 5 columns of 2: 550 wide
  EXPECT_EQ(g.objects.content->SizeDelta().x, 550);
  EXPECT_EQ(g.CalledIndexes(), Range(0, 7));                               // min(9, 2 x (3 + 1))
  EXPECT_EQ(g.view->CellAt(5)->AnchoredPosition(), (Vector2{230, -120}));  // column 2, row 1
  g.view->OnScrollValueChanged({220.0f / 220.0f, 0});                      // the far end
  EXPECT_EQ(g.LiveIndexes(), Range(4, 8));
}

TEST(UIScrollView, ScrollingRecyclesCellsExactlyWhenIndexesBecomeLive) {
  Grid g;
  g.view->ResetCount(25);
  g.calls.clear();

  // One line down: lines 1..3 are visible, no new line is needed yet; line 0 goes to the pool
  // and stays where it was, still active.
  const Vector2 cell0 = g.view->CellAt(0)->AnchoredPosition();
  engine::RectTransform* pooled = g.view->CellAt(0);
  g.ScrollTo(110);
  EXPECT_EQ(g.LiveIndexes(), Range(4, 15));
  EXPECT_TRUE(g.calls.empty());
  EXPECT_EQ(g.view->PoolSize(), 4u);
  EXPECT_EQ(pooled->AnchoredPosition(), cell0);
  EXPECT_TRUE(pooled->GetGameObject()->ActiveSelf());

  // Ten more: line 4 enters and reuses line 0's cells, pool front first.
  g.ScrollTo(120);
  EXPECT_EQ(g.CalledIndexes(), Range(16, 19));
  EXPECT_EQ(g.view->GetItem(16), "cell-0");
  EXPECT_EQ(g.view->GetItem(19), "cell-3");
  EXPECT_EQ(g.view->CellAt(17)->AnchoredPosition(), (Vector2{120, -450}));
  EXPECT_EQ(g.view->GetItem(0), std::nullopt);

  // Back to the top: line 0 returns in ascending order; the viewport holds exactly three lines,
  // so lines 3 and 4 go to the pool.
  g.calls.clear();
  g.ScrollTo(0);
  EXPECT_EQ(g.CalledIndexes(), Range(0, 3));
  EXPECT_EQ(g.LiveIndexes(), Range(0, 11));
  EXPECT_EQ(g.CellObjects(), 16) << "no cell made while the pool had one";
}

// A sweep down and up again in uneven steps: after every step the live indexes are exactly the
// visible lines, each index called back once when it became live, no cell made past the largest
// number ever live, and every cell placed for its index.
TEST(UIScrollView, ASweepKeepsTheLiveWindowExactAndNeverGrowsThePool) {
  Grid g;
  g.view->ResetCount(25);
  const std::vector<int> initial = g.LiveIndexes();
  std::set<int> live(initial.begin(), initial.end());
  std::vector<float> offsets;
  for (float o = 0; o <= 440; o += 37)
    offsets.push_back(o);
  offsets.push_back(440);
  for (float o = 440; o >= 0; o -= 53)
    offsets.push_back(o);
  offsets.push_back(0);
  for (const float offset : offsets) {
    g.calls.clear();
    g.ScrollTo(offset);
    const int first = std::max(0, static_cast<int>(offset / 110) * 4);
    const int last = std::min(24, static_cast<int>(std::ceil((offset + 330) / 110)) * 4 - 1);
    const std::vector<int> expected = Range(first, last);
    ASSERT_EQ(g.LiveIndexes(), expected) << "offset " << offset;
    std::vector<int> entered;
    for (int i : expected)
      if (!live.count(i)) entered.push_back(i);
    EXPECT_EQ(g.CalledIndexes(), entered) << "offset " << offset;
    live = std::set<int>(expected.begin(), expected.end());
    for (int i : expected) {
      const Vector2 at{10.0f + 110 * (i % 4), -(10.0f + 110 * (i / 4))};
      EXPECT_EQ(g.view->CellAt(i)->AnchoredPosition(), at) << i;
    }
    EXPECT_LE(g.CellObjects(), 20);
    EXPECT_EQ(g.view->LiveCount() + g.view->PoolSize(), size_t(g.CellObjects()));
  }
}

TEST(UIScrollView, TheScrollRectDrivesTheListThroughItsValueChanges) {
  Grid g;
  g.view->ResetCount(25);
  g.calls.clear();
  g.ui.player.Frames(1);
  g.objects.content->SetAnchoredPosition({0, 230});  // what a drag does
  g.ui.player.Frames(1);
  EXPECT_NEAR(g.view->ContentOffset().y, 230, 0.01);
  EXPECT_EQ(g.CalledIndexes(), Range(16, 23));
  EXPECT_EQ(g.LiveIndexes(), Range(8, 23));
}

TEST(UIScrollView, AReloadPoolsOnlyTheLiveCellsAndStartsAgainFromTheTop) {
  Grid g;
  g.view->ResetCount(25);
  engine::RectTransform* scrolledAway = g.view->CellAt(0);
  g.ScrollTo(440);  // lines 4..6 live
  EXPECT_EQ(g.LiveIndexes(), Range(16, 24));
  engine::RectTransform* live = g.view->CellAt(24);
  g.objects.content->SetAnchoredPosition({0, 440});
  g.calls.clear();
  g.view->ResetCount(3);
  EXPECT_EQ(g.objects.content->AnchoredPosition(), (Vector2{0, 0}));
  EXPECT_TRUE(g.view->AllVisible());  // one line of 110 fits in 330
  EXPECT_EQ(g.CalledIndexes(), Range(0, 2));
  EXPECT_FALSE(live->GetGameObject()->ActiveSelf()) << "a reload deactivates the live cells";
  // Cells pooled by scrolling keep their state until reused.
  int active = 0;
  for (int i = 0; i < g.objects.content->ChildCount(); ++i)
    if (g.objects.content->GetChild(i)->GetGameObject()->ActiveSelf()) ++active;
  // Pool after the reload: cells 9..15 (scrolled away, active), then 0..8 (deactivated); the
  // three new items take 9..11.
  EXPECT_EQ(active, 3 + 4) << "3 live, and the 4 scrolled-away cells not reused";
  EXPECT_EQ(g.view->GetItem(0), "cell-9");
  EXPECT_FALSE(scrolledAway->GetGameObject()->ActiveSelf()) << "reused for 16, then reloaded";
  // All fit: scrolling changes nothing.
  g.calls.clear();
  g.view->OnScrollValueChanged({0, 0});
  EXPECT_TRUE(g.calls.empty());
}

TEST(UIScrollView, EdgeCountsAndTheFirstFrame) {
  {
    // ResetCount(0) before the first frame still shows initCount items.
    Grid g;
    g.view->initCount = 6;
    g.view->ResetCount(0);
    g.ui.player.Frames(1);
    EXPECT_EQ(g.view->CurrentCount(), 6);
    EXPECT_EQ(g.CalledIndexes(), Range(0, 5));
  }
  {
    // A count set before the first frame is kept.
    Grid g;
    g.view->ResetCount(2);
    g.ui.player.Frames(1);
    EXPECT_EQ(g.view->CurrentCount(), 2);
  }
  {
    // Content exactly as long as the viewport does not fit: recycling with nothing to scroll.
    Grid g;
    g.view->ResetCount(12);  // 3 lines: 330
    EXPECT_FALSE(g.view->AllVisible());
    EXPECT_EQ(g.view->TotalDistanceToScroll(), 0);
    EXPECT_EQ(g.CalledIndexes(), Range(0, 11));
  }
  {
    Grid g;
    EXPECT_THROW(g.view->ResetCount(-1), std::invalid_argument);
    g.view->ResetCount(0);
    EXPECT_TRUE(g.calls.empty());
    g.view->OnScrollValueChanged({0, 0.5f});
    EXPECT_TRUE(g.calls.empty());
  }
}

TEST(UIScrollView, AConstraintBelowOneCountsAsOneWithOneErrorNamingTheList) {
  engine::ConsoleCapture console;
  Grid g(false, {450, 330}, 0);
  g.view->ResetCount(5);
  g.ScrollTo(g.view->TotalDistanceToScroll());
  g.view->ResetCount(5);
  ASSERT_NE(g.view->CellAt(3), nullptr);
  EXPECT_EQ(g.view->CellAt(3)->AnchoredPosition(), (Vector2{10, -340}));  // one per line
  const auto errors = console.Errors();
  ASSERT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& e) {
                            return e.find("UIScrollView 'List': constraint 0 is below 1") !=
                                   std::string::npos;
                          }),
            1)
      << ::testing::PrintToString(errors);
  g.view->constraint = -3;
  g.view->ResetCount(5);
  EXPECT_TRUE(console.Contains("constraint -3 is below 1"));
}

TEST(UIScrollView, ACallbackThatFailsOrReloadsLeavesTheListWhole) {
  engine::ConsoleCapture console;
  Grid g;
  g.view->ResetCount(25);
  bool reloaded = false;
  g.view->RegisterEvent(
      std::function<void(int, engine::GameObject*)>([&](int index, engine::GameObject*) {
        if (index == 17 && !reloaded) {
          reloaded = true;
          g.view->ResetCount(25);
        }
        if (index == 2) throw std::runtime_error("bad cell");
      }));
  g.ScrollTo(120);
  EXPECT_TRUE(reloaded);
  EXPECT_EQ(g.LiveIndexes(), Range(0, 15));
  EXPECT_EQ(g.view->LiveCount() + g.view->PoolSize(), size_t(g.CellObjects())) << "no cell lost";
  EXPECT_TRUE(console.Contains("UIScrollView 'List': the callback for index 2 failed: bad cell"));
  // A cell destroyed by a script is made again when its index is needed.
  engine::Object::Destroy(g.view->CellAt(0)->GetGameObject());
  g.ui.player.Frames(1);
  g.ScrollTo(0);
  g.ScrollTo(440);
  EXPECT_EQ(g.LiveIndexes(), Range(16, 24));
}

TEST(UIScrollView, ClearAndRemoveEventDropTheCallback) {
  Grid g;
  g.view->Clear();
  g.view->ResetCount(3);
  EXPECT_TRUE(g.calls.empty());
  g.view->RegisterEvent(std::function<void(int, engine::GameObject*)>(
      [&](int i, engine::GameObject*) { g.calls.emplace_back(i, ""); }));
  g.view->RemoveEvent();
  g.view->ResetCount(3);
  EXPECT_TRUE(g.calls.empty());
}

TEST(UIScrollView, ResetSizeTakesEffectAtTheNextReload) {
  Grid g;
  g.view->ResetCount(25);
  g.view->ResetSize({450, 110});
  EXPECT_EQ(g.objects.list->GetRectTransform()->SizeDelta(), (Vector2{450, 110}));
  g.calls.clear();
  g.view->ResetCount(25);
  EXPECT_EQ(g.CalledIndexes(), Range(0, 7));  // 4 x (1 + 1)
}

}  // namespace
