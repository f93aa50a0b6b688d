// The block behind a window: its two kinds of panel, their size, the tap-to-close and its
// return when a cached window is shown again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/events/PointerEventData.h"
#include "engine/object/Transform.h"
#include "engine/ui/Image.h"
#include "ui/EventPanel.h"
#include "ui/UIBlock.h"
#include "ui/UIClickListener.h"
#include "ui/WindowFixture.h"

namespace {

using engine::GameObject;
using Orvo::UIBlock;
using Orvo::UILayer;
using orvo::test::WindowFixture;

GameObject* PanelOf(UILayer* layer) {
  return layer->uiBlock.Get() ? layer->uiBlock->mBlockObj.Get() : nullptr;
}

// A tap on the panel as the event system delivers it.
void Tap(GameObject* panel) {
  engine::PointerEventData data;
  panel->GetComponent<Orvo::UIClickListener>()->OnPointerClick(data);
}

TEST(UIBlock, ABlockTypeWithoutBlockNeverMakesAPanel) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Win", UIBlock::GRAY | UIBlock::CLOSE, UILayer::LayerTween::SCALE,
                             UILayer::LayerTween::FROMLEFT);
  layer->SetParentUIRoot();
  layer->TweenShowWithBlock({});
  layer->Block()->TweenShow(2);
  layer->Block()->TweenClose(3);
  layer->TweenCloseWithBlock({});
  EXPECT_EQ(PanelOf(layer), nullptr);
  EXPECT_EQ(layer->GetTransform()->ChildCount(), 0);
}

TEST(UIBlock, TheTwoPanelsSitFirstAtTheDesignWidthAndTheBlockHeightOfTheirTime) {
  WindowFixture ui;
  UILayer* gray = ui.Window("Gray", UIBlock::BLOCK | UIBlock::GRAY);
  GameObject* content = GameObject::Create("Content", GameObject::TransformKind::Rect);
  content->GetTransform()->SetParent(gray->GetTransform());
  gray->SetBlock(true);
  GameObject* dim = PanelOf(gray);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(dim->Name(), "_UIBLOCK_GRAY_");
  EXPECT_EQ(dim->GetTransform()->GetSiblingIndex(), 0);
  const auto* image = dim->GetComponent<engine::Image>();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->sprite(), nullptr);
  EXPECT_EQ(image->GetColor(), (engine::Color{0, 0, 0, 0.78f}));
  const auto* rect = dim->GetRectTransform();
  EXPECT_EQ(rect->AnchorMin(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(rect->AnchorMax(), (engine::Vector2{0.5f, 0.5f}));
  EXPECT_EQ(rect->SizeDelta(), (engine::Vector2{720, 1280}));
  EXPECT_EQ(dim->GetComponent<Orvo::UIClickListener>(), nullptr);

  // A taller screen raised the block height: new panels take it, made ones keep theirs.
  UIBlock::SetBlockHeight(1600);
  UILayer* clear = ui.Window("Clear", UIBlock::BLOCK);
  clear->SetBlock(true);
  GameObject* invisible = PanelOf(clear);
  UIBlock::SetBlockHeight(UIBlock::kDefaultBlockHeight);
  ASSERT_NE(invisible, nullptr);
  EXPECT_EQ(invisible->Name(), "_UIBLOCK_");
  EXPECT_EQ(invisible->GetRectTransform()->SizeDelta(), (engine::Vector2{720, 1600}));
  EXPECT_EQ(rect->SizeDelta(), (engine::Vector2{720, 1280}));
  // The clear panel draws nothing yet takes the pointer.
  auto* panel = invisible->GetComponent<Orvo::EventPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->RaycastTarget());
  EXPECT_TRUE(panel->UpdateMesh().Vertices().empty());

  // A panel keeps its kind: later changes of blockType neither rebuild nor hide it.
  gray->blockType = 0;
  gray->SetBlock(false);
  EXPECT_FALSE(dim->ActiveSelf());
  gray->SetBlock(true);
  EXPECT_TRUE(dim->ActiveSelf());
  EXPECT_EQ(PanelOf(gray), dim);
}

TEST(UIBlock, ATapOnAClosingBlockAsksTheWindowToCloseAgainAfterTheCache) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Dialog", UIBlock::BLOCK | UIBlock::CLOSE);
  layer->isCache = true;
  std::vector<int> events;
  const auto listen = [&] {
    layer->RegisterEvent(
        Callback<int>(std::function<void(int)>([&events](int code) { events.push_back(code); })));
  };
  listen();
  layer->SetParentUIRoot();
  layer->TweenShowWithBlock({});
  GameObject* panel = PanelOf(layer);
  ASSERT_NE(panel, nullptr);
  Tap(panel);
  EXPECT_EQ(events, std::vector<int>{1});
  EXPECT_TRUE(ui.console.Contains("Close By _UIBLOCK_: Dialog"));
  // The window does not close by itself.
  EXPECT_TRUE(layer->GetGameObject()->ActiveSelf());

  layer->CloseSelf("ui/dialog.tpl");
  EXPECT_EQ(events, (std::vector<int>{1, 0}));
  EXPECT_FALSE(panel->GetComponent<Orvo::UIClickListener>()->forLuaEvent.IsSet());
  // Shown again from the cache: the same window taps to close as before.
  GameObject* again = Orvo::UIManager::LoadPrefabAndInstantiate("ui/dialog.tpl");
  ASSERT_EQ(again, layer->GetGameObject());
  listen();
  layer->SetParentUIRoot();
  layer->TweenShowWithBlock({});
  Tap(panel);
  EXPECT_EQ(events, (std::vector<int>{1, 0, 1}));
}

}  // namespace
