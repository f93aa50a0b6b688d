// Windows: placing, the opening and closing animations with their blocks on virtual time,
// hiding, closing nested windows and the effects.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events/EventSystem.h"
#include "engine/object/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Image.h"
#include "ui/OVEffect.h"
#include "ui/UIBlock.h"
#include "ui/WindowFixture.h"

namespace {

using engine::GameObject;
using Orvo::UILayer;
using orvo::test::WindowFixture;
using Tw = UILayer::LayerTween;

// The window's state that an animation moves: anchored position and uniform scale.
struct Pose {
  float x, y, scale;
};

Pose PoseOf(engine::Transform* t) {
  auto* rect = t->GetGameObject()->GetRectTransform();
  return {rect->AnchoredPosition().x, rect->AnchoredPosition().y, t->LocalScale().x};
}

engine::Transform* Panel(UILayer* layer) {
  return layer->uiBlock.Get() && layer->uiBlock->mBlockObj.Get()
             ? layer->uiBlock->mBlockObj->GetTransform()
             : nullptr;
}

float Quint(float t) {
  return 1 - std::pow(1 - t, 5.0f);
}

// Where the opening animation starts and the closing one ends for each kind (window; the
// block is its mirror).
struct Motion {
  Tw kind;
  Pose from;  // opening start
  Pose to;    // closing end
  bool opens;
  bool closes;
};

const Motion kMotions[] = {
    {Tw::NONE, {0, 0, 1}, {0, 0, 1}, false, false},
    {Tw::SCALE, {0, 0, 0.1f}, {0, 0, 1}, true, false},
    {Tw::FROMBOTTOM, {0, -1280, 1}, {0, -1280, 1}, true, true},
    {Tw::FROMLEFT, {-640, 0, 1}, {-640, 0, 1}, true, true},
};

// Every opening kind against every closing kind: when the callbacks run, where the window and
// its dimmed block stand at the start, halfway (quintic ease-out) and at the end, and that the
// block stays put on screen while the window moves.
TEST(UILayerTween, EveryOpeningAndClosingKindMovesWindowAndBlockTogether) {
  for (const Motion& open : kMotions) {
    for (const Motion& close : kMotions) {
      SCOPED_TRACE("open " + std::to_string(int(open.kind)) + ", close " +
                   std::to_string(int(close.kind)));
      WindowFixture ui;
      UILayer* layer =
          ui.Window("Win", Orvo::UIBlock::BLOCK | Orvo::UIBlock::GRAY, open.kind, close.kind);
      layer->SetParentUIRoot();
      int opened = 0, closed = 0;
      layer->TweenShowWithBlock(Callback<>(std::function<void()>([&] { ++opened; })));
      engine::Transform* panel = Panel(layer);
      ASSERT_NE(panel, nullptr);
      EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
      EXPECT_EQ(opened, open.opens ? 0 : 1) << "NONE calls back before returning";
      if (open.opens) {
        Pose p = PoseOf(layer->GetTransform());
        EXPECT_FLOAT_EQ(p.x, open.from.x);
        EXPECT_FLOAT_EQ(p.y, open.from.y);
        EXPECT_FLOAT_EQ(p.scale, open.from.scale);
        // Halfway through 0.3 s (the first frame's step starts the tween at 0.1 s).
        ui.player.Frames(1);
        const float k = Quint(0.1f / 0.3f);
        p = PoseOf(layer->GetTransform());
        const Pose b = PoseOf(panel);
        EXPECT_NEAR(p.x, open.from.x * (1 - k), 1e-2);
        EXPECT_NEAR(p.y, open.from.y * (1 - k), 1e-2);
        EXPECT_NEAR(p.scale, open.from.scale + (1 - open.from.scale) * k, 1e-4);
        // Still on screen: the block's offset cancels the window's; its scale runs from 10 to 1
        // on the same curve as the window's from 0.1.
        EXPECT_NEAR(p.x + b.x, 0, 1e-2);
        EXPECT_NEAR(p.y + b.y, 0, 1e-2);
        if (open.kind == Tw::SCALE) {
          EXPECT_NEAR(b.scale, 10 - 9 * k, 1e-3);
        } else {
          EXPECT_FLOAT_EQ(b.scale, 1);
        }
        EXPECT_EQ(opened, 0);
        ui.player.Frames(3);
      }
      EXPECT_EQ(opened, 1);
      EXPECT_FALSE(layer->curTweener.IsActive());
      Pose p = PoseOf(layer->GetTransform());
      EXPECT_FLOAT_EQ(p.x, 0);
      EXPECT_FLOAT_EQ(p.y, 0);
      EXPECT_FLOAT_EQ(p.scale, 1);

      layer->TweenCloseWithBlock(Callback<>(std::function<void()>([&] { ++closed; })));
      EXPECT_FALSE(panel->GetGameObject()->ActiveSelf()) << "the block hides first";
      EXPECT_EQ(closed, close.closes ? 0 : 1) << "NONE and SCALE call back at once";
      if (close.closes) {
        ui.player.Frames(4);
        EXPECT_EQ(closed, 1);
        p = PoseOf(layer->GetTransform());
        EXPECT_FLOAT_EQ(p.x, close.to.x);
        EXPECT_FLOAT_EQ(p.y, close.to.y);
        // The block undoes its own opening kind.
        const Pose b = PoseOf(panel);
        if (open.kind == Tw::FROMBOTTOM) {
          EXPECT_FLOAT_EQ(b.y, 1280);
        }
        if (open.kind == Tw::FROMLEFT) {
          EXPECT_FLOAT_EQ(b.x, 640);
        }
      }
      ui.player.Frames(4);
      EXPECT_EQ(opened, 1);
      EXPECT_EQ(closed, 1);
    }
  }
}

TEST(UILayerTween, ANewAnimationKillsTheRunningOneWithoutItsCallback) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Win", Orvo::UIBlock::BLOCK, Tw::FROMBOTTOM, Tw::FROMLEFT);
  layer->SetParentUIRoot();
  std::vector<std::string> calls;
  const auto note = [&calls](const char* what) {
    return Callback<>(std::function<void()>([&calls, what] { calls.push_back(what); }));
  };
  layer->TweenShowWithBlock(note("open 1"));
  ui.player.Frames(4);
  layer->TweenCloseWithBlock(note("close"));
  ui.player.Frames(1);
  EXPECT_LT(PoseOf(layer->GetTransform()).x, 0);
  // Opened again mid-close: from the opening kind's start state, only the new callback runs.
  layer->TweenShowWithBlock(note("open 2"));
  const Pose start = PoseOf(layer->GetTransform());
  EXPECT_FLOAT_EQ(start.x, 0);
  EXPECT_FLOAT_EQ(start.y, -1280);
  EXPECT_TRUE(layer->curTweener.IsActive());
  ui.player.Frames(1);
  layer->TweenShowWithBlock(note("open 3"));
  ui.player.Frames(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"open 1", "open 3"}));
  EXPECT_FLOAT_EQ(PoseOf(layer->GetTransform()).y, 0);
  EXPECT_FLOAT_EQ(PoseOf(Panel(layer)).y, 0);
}

// Closing straight from the opening callback, then opening again before that close ends: the
// close started inside the callback is the running animation, so it is killed with its callback.
TEST(UILayerTween, AnAnimationStartedFromACompletionCallbackIsTheRunningOne) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Win", Orvo::UIBlock::BLOCK, Tw::FROMLEFT, Tw::FROMLEFT);
  layer->SetParentUIRoot();
  std::vector<std::string> calls;
  layer->TweenShowWithBlock(Callback<>(std::function<void()>([&] {
    calls.push_back("open");
    layer->TweenCloseWithBlock(
        Callback<>(std::function<void()>([&calls] { calls.push_back("close"); })));
  })));
  ui.player.Frames(4);
  EXPECT_EQ(calls, (std::vector<std::string>{"open"}));
  EXPECT_TRUE(layer->curTweener.IsActive());
  layer->TweenShowWithBlock(
      Callback<>(std::function<void()>([&calls] { calls.push_back("open again"); })));
  ui.player.Frames(6);
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "open again"}));
  EXPECT_FLOAT_EQ(PoseOf(layer->GetTransform()).x, 0);
  EXPECT_FALSE(layer->curTweener.IsActive());
}

TEST(UILayer, SetParentUIRootPlacesByTypeAndAnOutOfRangeTypeStaysPut) {
  WindowFixture ui;
  Orvo::UIRoot& root = ui.Root();
  const struct {
    int type;
    engine::Transform* parent;
  } cases[] = {{0, root.normalSet.Get()},
               {1, root.topSet.Get()},
               {2, root.toastSet.Get()},
               {3, nullptr},
               {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    UILayer* layer = ui.Window("Win");
    GameObject* holder = GameObject::Create("Holder", GameObject::TransformKind::Rect);
    layer->GetTransform()->SetParent(holder->GetTransform());
    layer->layerType = static_cast<UILayer::LayerType>(c.type);
    auto* rect = layer->GetGameObject()->GetRectTransform();
    rect->SetAnchoredPosition({30, 40});
    rect->SetLocalScale({2, 2, 2});
    layer->raycaster->SetEnabled(false);
    layer->SetParentUIRoot();
    EXPECT_EQ(layer->GetTransform()->Parent(), c.parent ? c.parent : holder->GetTransform());
    EXPECT_EQ(rect->AnchoredPosition(), (engine::Vector2{0, 0}));
    EXPECT_EQ(rect->LocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_TRUE(layer->raycaster->Enabled());
  }
  UILayer* outer = ui.Window("Outer");
  UILayer* inner = ui.Window("Inner");
  inner->SetParent(outer);
  EXPECT_EQ(inner->GetTransform()->Parent(), outer->GetTransform());
  EXPECT_THROW(inner->SetParent(nullptr), std::invalid_argument);
}

TEST(UILayer, HideSelfKeepsTheWindowDrawnAndSwitchesInputAndEffects) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Win");
  const auto effect = [&](const char* name, bool active) {
    GameObject* o = GameObject::Create(name, GameObject::TransformKind::Rect);
    o->GetTransform()->SetParent(layer->GetTransform());
    o->AddComponent<Orvo::OVEffect>();
    o->SetActive(active);
    return o;
  };
  GameObject* glow = effect("Glow", true);
  GameObject* spark = effect("Spark", false);  // authored off: stays off when shown
  layer->SetParentUIRoot();
  EXPECT_TRUE(glow->ActiveSelf());
  EXPECT_FALSE(spark->ActiveSelf());
  layer->HideSelf();
  EXPECT_TRUE(layer->GetGameObject()->ActiveSelf());
  EXPECT_TRUE(layer->canves->Enabled());
  EXPECT_FALSE(layer->raycaster->Enabled());
  EXPECT_FALSE(glow->ActiveSelf());
  layer->ReShowSelf();
  EXPECT_TRUE(layer->raycaster->Enabled());
  EXPECT_TRUE(glow->ActiveSelf());
  EXPECT_FALSE(spark->ActiveSelf());
  layer->SetCanvas(false);
  EXPECT_FALSE(layer->canves->Enabled());
  EXPECT_TRUE(layer->GetGameObject()->ActiveSelf());
}

// Both windows hear Destoryed, outer first, before any callback is cleared; then the outer
// window is destroyed or cached with the inner one inside.
TEST(UILayer, CloseSelfOfNestedWindowsTellsBothScriptsBeforeClearing) {
  for (const bool cache : {false, true}) {
    SCOPED_TRACE(cache ? "cached" : "destroyed");
    WindowFixture ui;
    std::vector<std::string> trace;
    UILayer* outer = ui.Window("Outer");
    UILayer* inner = ui.Window("Inner");
    outer->isCache = cache;
    outer->SetParentUIRoot();
    inner->SetParent(outer);
    for (UILayer* layer : {outer, inner}) {
      const std::string name = layer->ObjectName();
      layer->RegisterEvent(Callback<int>(std::function<void(int)>(
          [&trace, name](int code) { trace.push_back(name + " " + std::to_string(code)); })));
      layer->GetGameObject()->AddComponent<orvo::test::ClearProbe>()->trace = &trace;
    }
    outer->CloseSelf("ui/outer.tpl");
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Outer 0", "Inner 0", "clear Outer", "clear Inner"}));
    EXPECT_FALSE(outer->forLuaEvent.IsSet());
    EXPECT_FALSE(inner->forLuaEvent.IsSet());
    outer->SendEvent(UILayer::LayerEventCode::Close);  // nothing registered any more
    EXPECT_EQ(trace.size(), 4u);
    if (cache) {
      EXPECT_FALSE(outer->GetGameObject()->ActiveSelf());
      EXPECT_EQ(outer->GetTransform()->Parent(), ui.Root().cacheSet.Get());
      EXPECT_EQ(Orvo::UIManager::LoadPrefabAndInstantiate("ui/outer.tpl"), outer->GetGameObject());
    } else {
      const engine::Ref<UILayer> gone(inner);
      ui.player.Frames(1);
      EXPECT_TRUE(gone.IsNull());
    }
  }
}

// A script that closes the window again when told Destoryed, and one that raises: each window
// hears Destoryed once, every callback is cleared and the window is cached once; the error
// reaches the caller afterwards.
TEST(UILayer, CloseSelfFinishesWhenItsScriptsCloseAgainOrRaise) {
  for (const bool raise : {false, true}) {
    SCOPED_TRACE(raise ? "raises" : "closes again");
    WindowFixture ui;
    std::vector<std::string> trace;
    UILayer* outer = ui.Window("Outer");
    UILayer* inner = ui.Window("Inner");
    outer->isCache = true;
    outer->SetParentUIRoot();
    inner->SetParent(outer);
    outer->RegisterEvent(Callback<int>(std::function<void(int)>([&, raise](int code) {
      trace.push_back("Outer " + std::to_string(code));
      if (raise) throw std::runtime_error("script error");
      outer->CloseSelf("ui/outer.tpl");
    })));
    inner->RegisterEvent(Callback<int>(std::function<void(int)>(
        [&trace](int code) { trace.push_back("Inner " + std::to_string(code)); })));
    if (raise) {
      EXPECT_THROW(outer->CloseSelf("ui/outer.tpl"), std::runtime_error);
    } else {
      outer->CloseSelf("ui/outer.tpl");
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"Outer 0", "Inner 0"}));
    EXPECT_FALSE(outer->forLuaEvent.IsSet());
    EXPECT_FALSE(inner->forLuaEvent.IsSet());
    EXPECT_FALSE(outer->GetGameObject()->ActiveSelf());
    EXPECT_EQ(Orvo::UIManager::LoadPrefabAndInstantiate("ui/outer.tpl"), outer->GetGameObject());
    EXPECT_EQ(Orvo::UIManager::Instance()->getFromUICache("ui/outer.tpl"), nullptr);
  }
}

TEST(UILayer, CloseSelfStopsARunningAnimationSoACachedWindowHearsNothingLate) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Win", 0, Tw::SCALE);
  layer->isCache = true;
  layer->SetParentUIRoot();
  int opened = 0;
  layer->TweenShowWithBlock(Callback<>(std::function<void()>([&] { ++opened; })));
  ui.player.Frames(1);
  layer->CloseSelf("ui/w.tpl");
  ui.player.Frames(5);
  EXPECT_EQ(opened, 0);
  EXPECT_FALSE(layer->curTweener.IsActive());
}

TEST(UILayer, GetWidgetAnswersFromTheFirstRecordAndFailsWithoutABind) {
  WindowFixture ui;
  UILayer* layer = ui.Window("Win");
  GameObject* ok = GameObject::Create("Ok");
  GameObject* other = GameObject::Create("Other");
  layer->uiBind->widgets = {{"ok", "", ok}, {"ok", "", other}};
  EXPECT_EQ(layer->GetWidget("ok", "Button"), ok);
  EXPECT_EQ(layer->GetWidget("none", ""), nullptr);
  GameObject* bare = GameObject::Create("Bare", GameObject::TransformKind::Rect);
  auto* lonely = bare->AddComponent<UILayer>();
  EXPECT_THROW(lonely->GetWidget("ok", ""), std::runtime_error);
}

TEST(OVEffect, RemembersTheAuthoredFlagAtTheFirstCallOnly) {
  WindowFixture ui;
  GameObject* o = GameObject::Create("Fx");
  auto* fx = o->AddComponent<Orvo::OVEffect>();
  o->SetActive(false);
  fx->ActiveDefault();
  EXPECT_TRUE(fx->hasInitDefaultActive);
  EXPECT_FALSE(o->ActiveSelf());
  o->SetActive(true);  // later changes are not recorded
  fx->ActiveDefault();
  EXPECT_FALSE(o->ActiveSelf());
  GameObject* p = GameObject::Create("Fx2");
  auto* on = p->AddComponent<Orvo::OVEffect>();
  on->ActiveFalse();
  EXPECT_FALSE(p->ActiveSelf());
  on->ActiveDefault();
  EXPECT_TRUE(p->ActiveSelf());
}

}  // namespace

namespace {

// Every window has its own raycaster; a window placed inside another is in front of all of its
// parent's content, however many graphics the parent has.
TEST(UILayer, ANestedWindowTakesThePointerBeforeItsParent) {
  WindowFixture ui;
  UILayer* outer = ui.Window("Outer");
  outer->SetParentUIRoot();
  for (int i = 0; i < 5; ++i) {
    GameObject* g =
        GameObject::Create("Outer" + std::to_string(i), GameObject::TransformKind::Rect);
    g->GetTransform()->SetParent(outer->GetTransform(), false);
    g->GetRectTransform()->SetSizeDelta({400, 400});
    g->AddComponent<engine::Image>();
  }
  UILayer* inner = ui.Window("Inner");
  inner->SetParent(outer);
  GameObject* button = GameObject::Create("Button", GameObject::TransformKind::Rect);
  button->GetTransform()->SetParent(inner->GetTransform(), false);
  button->GetRectTransform()->SetSizeDelta({100, 100});
  button->AddComponent<engine::Image>();
  ui.player.Frames(1);
  std::vector<engine::RaycastResult> hits;
  engine::EventSystem::Current().RaycastAll({360, 640}, hits);
  ASSERT_EQ(hits.size(), 6u);
  EXPECT_EQ(hits[0].gameObject.Get(), button);
  EXPECT_EQ(hits[1].gameObject->Name(), "Outer4");
  EXPECT_EQ(hits[5].gameObject->Name(), "Outer0");
}

}  // namespace
