// The pass-through of a guided step, driven by real pointer input through the event system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/events/EventFixture.h"
#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "support/ConsoleLines.h"
#include "ui/OVExecuteFunc.h"
#include "ui/UIBlockEvent.h"

namespace {

using engine::Bounds;
using engine::GameObject;
using engine::Vector2;
using Orvo::UIBlockEvent;

// A screen-sized window with a button "Ok" (a click listener and a recorder of pointer events),
// a plain image "Label" that takes neither submit nor click, and on top a blocker carrying the
// pass-through, tested in the window's space. Window-local (x, y) is screen (360 + x, 640 + y).
struct Guided {
  Guided() {
    Orvo::Logger::LogLevel = 1;
    window = Ui("Window", {0, 0}, {720, 1280}, f.canvas->GetGameObject());
    ok = Ui("Ok", {100, 200}, {160, 80}, window);
    ok->AddComponent<engine::Image>();
    ok->AddComponent<orvo::test::EventRecorder>()->trace = &f.trace;
    ok->AddComponent<engine::Button>()->AddListener([this] { ++clicks; });
    label = Ui("Label", {-200, -300}, {100, 40}, window);
    label->AddComponent<engine::Image>();
    blocker = Ui("Blocker", {0, 0}, {720, 1280}, f.canvas->GetGameObject());
    blocker->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0});
    pass = blocker->AddComponent<UIBlockEvent>();
    pass->rect = window->GetRectTransform();
    pass->RegisterEvent(std::function<void(int)>([this](int code) { done.push_back(code); }));
  }
  ~Guided() { Orvo::Logger::LogLevel = 0; }

  static GameObject* Ui(const std::string& name, Vector2 at, Vector2 size, GameObject* parent) {
    GameObject* o = GameObject::Create(name, GameObject::TransformKind::Rect);
    o->GetTransform()->SetParent(parent->GetTransform(), false);
    o->GetRectTransform()->SetAnchoredPosition(at);
    o->GetRectTransform()->SetSizeDelta(size);
    return o;
  }
  // Arms a step on a widget of the window, its box as the guide helper computes it.
  void Arm(GameObject* widget, const std::string& name) {
    pass->SetBounds(engine::RectTransformUtility::CalculateRelativeRectTransformBounds(
        *window->GetTransform(), *widget->GetRectTransform()));
    pass->widgetName = name;
  }
  void Tap(Vector2 screen) {
    f.Click(screen);
    f.Frame();
  }
  std::vector<std::string> Lines() { return orvo::test::UnstampedLines(console); }

  engine::ConsoleCapture console;
  orvo::test::EventFixture f;
  GameObject *window, *ok, *label, *blocker;
  UIBlockEvent* pass;
  int clicks = 0;
  std::vector<int> done;
};

const Vector2 kOnOk{460, 840};
const Vector2 kOnLabel{160, 340};

TEST(UIBlockEventTest, AClickOnTheNamedWidgetPassesDownUpAndSubmitThenCompletesOnce) {
  Guided g;
  g.Arm(g.ok, "Ok");
  g.f.Frame();
  g.Tap(kOnOk);
  // The button took the submit, so no click was passed on to the recorder.
  EXPECT_EQ(g.f.trace, (std::vector<std::string>{"Ok:Down", "Ok:Up"}));
  EXPECT_EQ(g.clicks, 1);
  EXPECT_EQ(g.done, (std::vector<int>{0}));
  EXPECT_EQ(g.pass->PassBounds(), UIBlockEvent::zeroBounds);
  EXPECT_EQ(g.pass->widgetName, "");
  EXPECT_EQ(g.Lines(),
            (std::vector<std::string>{"GetTheWidget: Ok", "PassEvent --> Ok", "GetTheWidget: Ok",
                                      "PassEvent --> Ok", "GetTheWidget: Ok", "PassEvent --> Ok"}));

  // Disarmed: a tap on the widget is outside the zero box; one at the window's origin is
  // inside it but no object carries the empty name.
  g.console.Clear();
  g.Tap(kOnOk);
  g.Tap({360, 640});
  EXPECT_EQ(g.clicks, 1);
  EXPECT_EQ(g.done.size(), 1u);
  EXPECT_EQ(g.Lines(), std::vector<std::string>(3, "！！！Cannot Get The Widget: "));
}

TEST(UIBlockEventTest, OutsideTheBoundsNothingPassesAndNothingIsWritten) {
  Guided g;
  g.Arm(g.ok, "Ok");
  g.f.Frame();
  g.Tap({460 + 81, 840});  // one pixel right of the widget's box
  g.Tap({460, 840 - 41});
  EXPECT_TRUE(g.f.trace.empty());
  EXPECT_EQ(g.clicks, 0);
  EXPECT_TRUE(g.done.empty());
  EXPECT_TRUE(g.Lines().empty());
  // The box's edges are inside.
  EXPECT_TRUE(g.pass->IsInBounds({460 + 80, 840 + 40}));
}

TEST(UIBlockEventTest, TheTopMostObjectIsNeverTheWidgetEvenWhenItsNameMatches) {
  Guided g;
  g.Arm(g.ok, "Ok");
  g.blocker->SetName("Ok");
  g.f.Frame();
  g.Tap(kOnOk);
  EXPECT_EQ(g.clicks, 1);  // the "Ok" below the blocker took it
  EXPECT_EQ(g.done.size(), 1u);

  // A name that only the blocker carries finds nothing: the step stays armed.
  g.blocker->SetName("Blocker");
  g.Arm(g.ok, "Blocker");
  g.console.Clear();
  g.Tap(kOnOk);
  EXPECT_EQ(g.clicks, 1);
  EXPECT_EQ(g.done.size(), 1u);
  EXPECT_EQ(g.pass->widgetName, "Blocker");
  EXPECT_EQ(g.Lines(), std::vector<std::string>(3, "！！！Cannot Get The Widget: Blocker"));
}

TEST(UIBlockEventTest, IgnoreClickCompletesWithoutDeliveringTheClickButNeedsTheWidget) {
  Guided g;
  g.Arm(g.ok, "Ok");
  g.pass->SetIgnoreClick();
  g.f.Frame();
  // Inside the bounds but the widget is not under this point: nothing completes.
  g.pass->SetBounds({{0, 0, 0}, {360, 640, 0}});
  g.Tap({20, 20});
  EXPECT_TRUE(g.done.empty());
  EXPECT_TRUE(g.pass->ignoreClick);

  g.Tap(kOnOk);
  EXPECT_EQ(g.clicks, 0);
  EXPECT_EQ(g.f.trace, (std::vector<std::string>{"Ok:Down", "Ok:Up"}));
  EXPECT_EQ(g.done, (std::vector<int>{0}));
  EXPECT_FALSE(g.pass->ignoreClick);  // until the next completed click only
}

TEST(UIBlockEventTest, AWidgetTakingNeitherSubmitNorClickLeavesTheStepArmed) {
  Guided g;
  g.Arm(g.label, "Label");
  const Bounds armed = g.pass->PassBounds();
  g.f.Frame();
  g.Tap(kOnLabel);
  EXPECT_TRUE(g.done.empty());
  EXPECT_EQ(g.pass->PassBounds(), armed);
  EXPECT_EQ(g.pass->widgetName, "Label");
  // Down and up are each passed and find no handler; the click tries submit, then click.
  const std::string find = "GetTheWidget: Label", pass = "PassEvent --> Label",
                    none = "PassEvent No Handler??? Label";
  EXPECT_EQ(g.Lines(), (std::vector<std::string>{find, pass, none, find, pass, none, find, pass,
                                                 none, pass, none}));

  // With a click handler (and still no submit handler) the click is passed and completes.
  g.label->AddComponent<orvo::test::EventRecorder>()->trace = &g.f.trace;
  g.Tap(kOnLabel);
  EXPECT_EQ(g.f.trace.back(), "Label:Click");
  EXPECT_EQ(g.done, (std::vector<int>{0}));
}

TEST(UIBlockEventTest, WrittenBoundsKeepTheZOfTheLastSetBounds) {
  Guided g;
  g.pass->SetBounds({{100, 200, 5}, {80, 40, 0}});
  g.pass->widgetName = "Ok";
  EXPECT_EQ(g.pass->BoundsCenterZ(), 5);
  EXPECT_TRUE(g.pass->IsInBounds(kOnOk));
  // A box around z = 0 lets nothing through: the pointer point still carries z = 5.
  g.pass->SetPassBounds({{100, 200, 0}, {80, 40, 0}});
  EXPECT_EQ(g.pass->BoundsCenterZ(), 5);
  EXPECT_FALSE(g.pass->IsInBounds(kOnOk));
  g.f.Frame();
  g.Tap(kOnOk);
  EXPECT_TRUE(g.done.empty());
  // One whose z range holds 5 does.
  g.pass->SetPassBounds({{100, 200, 0}, {80, 40, 5}});
  g.Tap(kOnOk);
  EXPECT_EQ(g.done, (std::vector<int>{0}));
}

TEST(UIBlockEventTest, ResetAndClearDisarmWithoutCompleting) {
  Guided g;
  g.Arm(g.ok, "Ok");
  g.pass->SetIgnoreClick();
  g.pass->ResetBounds();
  EXPECT_EQ(g.pass->PassBounds(), UIBlockEvent::zeroBounds);
  EXPECT_EQ(g.pass->widgetName, "Ok");  // kept by a reset
  EXPECT_TRUE(g.pass->ignoreClick);
  g.f.Frame();
  g.Tap(kOnOk);
  EXPECT_TRUE(g.done.empty());

  // A cleared callback is not called when a step completes.
  g.Arm(g.ok, "Ok");
  g.pass->Clear();
  g.Tap(kOnOk);
  EXPECT_EQ(g.pass->widgetName, "");  // the step completed
  EXPECT_TRUE(g.done.empty());
}

TEST(UIBlockEventTest, AWindowsClearPassDropsTheCallbackOfAPassThroughInside) {
  Guided g;
  g.blocker->GetTransform()->SetParent(g.window->GetTransform(), false);
  g.blocker->GetTransform()->SetAsLastSibling();
  g.blocker->SetActive(false);  // inactive ones are cleared too
  Orvo::OVExecuteFunc::ExecuteClear(g.window->GetTransform());
  g.blocker->SetActive(true);
  g.Arm(g.ok, "Ok");
  g.f.Frame();
  g.Tap(kOnOk);
  EXPECT_EQ(g.clicks, 1);  // the step still works
  EXPECT_TRUE(g.done.empty());
}

TEST(UIBlockEventTest, TheUiCameraIsFoundByTagAndKept) {
  Guided g;
  EXPECT_EQ(g.pass->UICamera(), nullptr);  // looked for again on the next use
  auto* other = GameObject::Create("Main")->AddComponent<engine::Camera>();
  other->SetTag("MainCamera");
  auto* ui = GameObject::Create("UI")->AddComponent<engine::Camera>();
  ui->SetTag("UICamera");
  EXPECT_EQ(g.pass->UICamera(), ui);
  ui->SetTag("Untagged");
  EXPECT_EQ(g.pass->UICamera(), ui);  // kept once found
}

}  // namespace
