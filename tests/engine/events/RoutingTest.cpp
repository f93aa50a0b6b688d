/*
 * Follows posted pointer input through raycasting to the handlers and compares the recorded order
 * of events. The raycast picks the front object, presses and clicks are matched by object, enter
 * and exit run along the hierarchy, and scrolling climbs to a parent that handles it. Input is
 * only queued when posted, so each test runs a frame before it reads the trace. Scenes use screen
 * pixels on the fixture's 720 x 1280 canvas, which makes hit points easy to check against image
 * rectangles.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events/EventFixture.h"
#include "engine/events/EventSystem.h"
#include "engine/events/ExecuteEvents.h"
#include "engine/player/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask.h"

namespace {

using engine::EventKind;
using engine::GameObject;
using engine::Rect;
using engine::Vector2;
using orvo::test::EventFixture;
using orvo::test::EventRecorder;
using Trace = std::vector<std::string>;

// Two overlapping images, A behind B: A at (100, 100) 200 x 200, B at (200, 200) 200 x 200.
struct Overlap {
  // Must stay the first member: the initializers of a and b below already use it. B is added later
  // and so lies in front where the two overlap, from 200 to 300 on both axes.
  EventFixture f;
  engine::Image* a = f.AddImage("A", {100, 100, 200, 200});
  engine::Image* b = f.AddImage("B", {200, 200, 200, 200});
};

// Adds the drag events to the recorder's trace, so their order relative to Down, Up and Click can
// be checked.
class Dragger : public EventRecorder,
                public engine::BeginDragHandler,
                public engine::DragHandler,
                public engine::EndDragHandler {
 public:
  void OnBeginDrag(engine::PointerEventData&) override { Add("BeginDrag"); }
  void OnDrag(engine::PointerEventData&) override { Add("Drag"); }
  void OnEndDrag(engine::PointerEventData&) override { Add("EndDrag"); }
};

// Each case changes the scene, posts input and lists the exact trace. In the last one B's image
// still stops the ray although its recorder is disabled, so A behind it gets nothing either.
TEST(RoutingTest, PointerEventsReachTheRightObjects) {
  struct Case {
    std::string name;
    std::function<void(Overlap&)> setup;
    std::function<void(EventFixture&)> input;
    Trace expected;
  };
  const Vector2 both{250, 250}, onlyA{150, 150}, onlyB{350, 350}, none{600, 1000};
  const std::vector<Case> cases = {
      {"the top one of two overlapping images takes the click",
       nullptr,
       [&](EventFixture& f) { f.Click(both); },
       {"B:Enter", "B:Down", "B:Up", "B:Click"}},
      {"a non-target image lets the click through",
       [](Overlap& o) { o.b->SetRaycastTarget(false); },
       [&](EventFixture& f) { f.Click(both); },
       {"A:Enter", "A:Down", "A:Up", "A:Click"}},
      {"a canvas group that does not block lets it through",
       [](Overlap& o) {
         o.b->GetGameObject()->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
       },
       [&](EventFixture& f) { f.Click(both); },
       {"A:Enter", "A:Down", "A:Up", "A:Click"}},
      {"press on A and release on B gives no click",
       nullptr,
       [&](EventFixture& f) {
         // Up goes to the object that was pressed, even with the pointer elsewhere. Click also
         // needs the release to be over that object, so B gets only Enter.
         f.Down(onlyA);
         f.Up(onlyB);
       },
       {"A:Enter", "A:Down", "A:Exit", "B:Enter", "A:Up"}},
      {"press and release on the same object after moving over another still clicks",
       nullptr,
       [&](EventFixture& f) {
         // Leaving the pressed object does not cancel the press; what counts is where the release
         // happens.
         f.Down(onlyA);
         f.Move(onlyB);
         f.Up(onlyA);
       },
       {"A:Enter", "A:Down", "A:Exit", "B:Enter", "B:Exit", "A:Enter", "A:Up", "A:Click"}},
      {"nothing under the pointer: nothing happens",
       nullptr,
       [&](EventFixture& f) { f.Click(none); },
       {}},
      {"a handler disabled by the game takes nothing",
       [](Overlap& o) { o.b->GetGameObject()->GetComponent<EventRecorder>()->SetEnabled(false); },
       [&](EventFixture& f) { f.Click(both); },
       {}},
  };
  for (const Case& c : cases) {
    // A fresh scene and player for each case, so no hover or press state carries over.
    Overlap o;
    if (c.setup) c.setup(o);
    c.input(o.f);
    o.f.Frame();
    EXPECT_EQ(o.f.trace, c.expected) << c.name;
  }
}

TEST(RoutingTest, RaycastAllOrdersHitsFrontToBackAcrossCanvases) {
  EventFixture f;
  f.AddImage("Back", {0, 0, 400, 400});
  f.AddImage("Front", {0, 0, 400, 400});
  // A later canvas in the hierarchy with a lower sorting order is behind.
  engine::Canvas* low = f.NewCanvas("Low", -1);
  f.AddImage("LowImage", {0, 0, 400, 400}, low->GetTransform());
  engine::Canvas* high = f.NewCanvas("High", 5);
  f.AddImage("HighImage", {0, 0, 400, 400}, high->GetTransform());
  // Clipped away by a mask: the part outside the mask's rectangle is not hit.
  auto* clip = GameObject::Create("Clip", GameObject::TransformKind::Rect);
  clip->GetRectTransform()->SetParent(f.canvas->GetTransform(), false);
  // The mask covers 300 to 350 on both axes. Its child spans 0 to 400 but can be hit only inside
  // that square: at (320, 320), not at (100, 100). Clip itself has no image and never shows up in
  // the hits.
  EventFixture::PlaceAt(*clip->GetRectTransform(), {300, 300, 50, 50});
  clip->AddComponent<engine::RectMask>();
  f.AddImage("Clipped", {0, 0, 400, 400}, clip->GetTransform());

  std::vector<engine::RaycastResult> hits;
  const auto names = [&](Vector2 at) {
    // The same vector serves every call, so the expected lists hold only if RaycastAll replaces
    // its old content.
    engine::EventSystem::Current().RaycastAll(at, hits);
    Trace out;
    for (const auto& h : hits)
      out.push_back(h.gameObject->Name());
    return out;
  };
  // Canvases come by sorting order, 5 before 0 before -1; within one canvas the later sibling is
  // in front.
  EXPECT_EQ(names({100, 100}), (Trace{"HighImage", "Front", "Back", "LowImage"}));
  EXPECT_EQ(names({320, 320}), (Trace{"HighImage", "Clipped", "Front", "Back", "LowImage"}));
  EXPECT_EQ(names({700, 700}), Trace{});
  // Changes after the first raycast count: a group that stops blocking, a target flag.
  GameObject* front = GameObject::Find("Front");
  auto* group = front->AddComponent<engine::CanvasGroup>();
  group->SetBlocksRaycasts(false);
  EXPECT_EQ(names({100, 100}), (Trace{"HighImage", "Back", "LowImage"}));
  // Blocking is switched on again first, so the next result can come only from the raycast target
  // flag.
  group->SetBlocksRaycasts(true);
  front->GetComponent<engine::Image>()->SetRaycastTarget(false);
  EXPECT_EQ(names({100, 100}), (Trace{"HighImage", "Back", "LowImage"}));
  front->GetComponent<engine::Image>()->SetRaycastTarget(true);
  // A disabled raycaster (a hidden window) takes no input.
  high->GetGameObject()->GetComponent<engine::GraphicRaycaster>()->SetEnabled(false);
  EXPECT_EQ(names({100, 100}), (Trace{"Front", "Back", "LowImage"}));
}

// The pointer moves in two equal steps. A total of 4 pixels stays a click. With 30, the first step
// of 15 already begins the drag, each of the two moves gives a Drag, and Up arrives before EndDrag
// without a Click.
TEST(RoutingTest, ADragPastTheThresholdGivesNoClick) {
  struct Case {
    float distance;
    Trace expected;
  };
  const std::vector<Case> cases = {
      {4, {"D:Enter", "D:Down", "D:Up", "D:Click"}},
      {30, {"D:Enter", "D:Down", "D:BeginDrag", "D:Drag", "D:Drag", "D:Up", "D:EndDrag"}},
  };
  for (const Case& c : cases) {
    EventFixture f;
    // Built by hand because AddImage would attach a plain recorder, while this object needs a
    // Dragger.
    auto* object = GameObject::Create("D", GameObject::TransformKind::Rect);
    object->GetRectTransform()->SetParent(f.canvas->GetTransform(), false);
    EventFixture::PlaceAt(*object->GetRectTransform(), {0, 0, 300, 300});
    object->AddComponent<engine::Image>();
    object->AddComponent<Dragger>()->trace = &f.trace;
    f.Down({100, 100});
    f.Move({100 + c.distance / 2, 100});
    f.Move({100 + c.distance, 100});
    f.Up({100 + c.distance, 100});
    f.Frame();
    EXPECT_EQ(f.trace, c.expected) << "distance " << c.distance;
  }
}

TEST(RoutingTest, DoubleClicksCountOnRealTimeWhileTheGameIsPaused) {
  EventFixture f(0.1);
  auto* b = f.AddImage("B", {0, 0, 100, 100})->GetGameObject()->GetComponent<EventRecorder>();
  // Game time stands still from here, so a click interval measured in game time would be zero and
  // the last click would wrongly count as part of a series.
  engine::Time::SetTimeScale(0);
  f.Click({50, 50});
  f.Frame();
  f.Click({50, 50});
  f.Frame();  // 0.1 s of real time later
  EXPECT_EQ(b->lastClickCount, 2);
  // Four frames of 0.1 s let the series lapse, so the next click counts from 1 again while the
  // total reaches 3.
  f.Frame(4);  // past the multi-click time
  f.Click({50, 50});
  f.Frame();
  EXPECT_EQ(b->lastClickCount, 1);
  EXPECT_EQ(b->clicks, 3);
}

// Moving from A1 to A2 stays inside their parent P, so P gets neither Exit nor Enter. Only leaving
// the panel altogether ends its hover.
TEST(RoutingTest, EnterAndExitFollowTheHierarchyInnerFirst) {
  EventFixture f;
  engine::Image* panel = f.AddImage("P", {0, 0, 400, 400});
  f.AddImage("A1", {0, 0, 100, 100}, panel->GetTransform());
  f.AddImage("A2", {200, 0, 100, 100}, panel->GetTransform());
  f.Move({50, 50});
  f.Frame();
  f.Move({250, 50});
  f.Frame();
  // Both moves fall into one frame and are still handled one by one: the first leaves A2 for bare
  // panel, the second leaves P.
  f.Move({350, 350});
  f.Move({600, 900});
  f.Frame();
  EXPECT_EQ(f.trace, (Trace{"A1:Enter", "P:Enter", "A1:Exit", "A2:Enter", "A2:Exit", "P:Exit"}));
  // A still mouse enters what moves under it.
  f.trace.clear();
  // The panel now covers 500 to 700 by 800 to 1000, around the last mouse position (600, 900). No
  // input is posted; the frame itself must notice the change.
  EventFixture::PlaceAt(*panel->GetGameObject()->GetRectTransform(), {500, 800, 200, 200});
  f.Frame();
  EXPECT_EQ(f.trace, (Trace{"P:Enter"}));
}

class Destroyer : public EventRecorder {
 public:
  bool immediate = false;
  void OnPointerDown(engine::PointerEventData& data) override {
    // Recorded before the destruction, because the object's name is needed for the trace and an
    // immediate destroy removes the object at once.
    EventRecorder::OnPointerDown(data);
    if (immediate) {
      engine::Object::DestroyImmediate(GetGameObject());
    } else {
      engine::Object::Destroy(GetGameObject());
    }
  }
};

class Thrower : public engine::Behaviour, public engine::PointerClickHandler {
 public:
  void OnPointerClick(engine::PointerEventData&) override {
    throw std::runtime_error("handler failed");
  }
};

TEST(RoutingTest, HandlersThatDestroyTheirObjectOrThrowDoNotStopDispatch) {
  for (const bool immediate : {false, true}) {
    EventFixture f;
    auto* object = GameObject::Create("X", GameObject::TransformKind::Rect);
    object->GetRectTransform()->SetParent(f.canvas->GetTransform(), false);
    EventFixture::PlaceAt(*object->GetRectTransform(), {0, 0, 100, 100});
    object->AddComponent<engine::Image>();
    auto* destroyer = object->AddComponent<Destroyer>();
    destroyer->trace = &f.trace;
    destroyer->immediate = immediate;
    // The second recorder shows whether dispatch continues after the Destroyer. With an immediate
    // destroy it never sees Down, and the later events find no object. A deferred destroy lets
    // both clicks of this frame finish, so each event appears twice: 2 Enter entries plus 12 for
    // the two clicks.
    object->AddComponent<EventRecorder>()->trace = &f.trace;  // after it on the same object
    f.Click({50, 50});
    f.Click({50, 50});
    f.Frame(2);
    const Trace expected =
        immediate ? Trace{"X:Enter", "X:Enter", "X:Down"}
                  : Trace{"X:Enter", "X:Enter", "X:Down", "X:Down", "X:Up", "X:Up",    "X:Click",
                          "X:Click", "X:Down",  "X:Down", "X:Up",   "X:Up", "X:Click", "X:Click"};
    EXPECT_EQ(f.trace, expected) << (immediate ? "immediate" : "deferred");
  }
  EventFixture f;
  engine::Image* image = f.AddImage("T", {0, 0, 100, 100});
  auto* recorder = image->GetGameObject()->GetComponent<EventRecorder>();
  // Placed between two recorders, so the click reaches one before the exception and one after it.
  // Both must record it, and the player must count exactly one error.
  image->GetGameObject()->AddComponent<Thrower>();
  image->GetGameObject()->AddComponent<EventRecorder>()->trace = &f.trace;
  f.Click({50, 50});
  f.Frame();
  EXPECT_EQ(recorder->clicks, 1);
  EXPECT_EQ(f.player->ErrorCount(), 1);
  EXPECT_EQ(std::count(f.trace.begin(), f.trace.end(), "T:Click"), 2);
}

class Scroller : public engine::Behaviour, public engine::ScrollHandler {
 public:
  Vector2 total;
  // Adds up the deltas, so a scroll delivered twice would show in the total.
  void OnScroll(engine::PointerEventData& data) override { total = total + data.scrollDelta; }
};

TEST(RoutingTest, ScrollGoesUpToTheFirstHandlerAndTouchesAreIndependent) {
  EventFixture f;
  engine::Image* panel = f.AddImage("P", {0, 0, 400, 400});
  auto* scroller = panel->GetGameObject()->AddComponent<Scroller>();
  f.AddImage("Child", {0, 0, 100, 100}, panel->GetTransform());
  engine::InputEvent wheel;
  wheel.type = engine::InputEvent::Type::Scroll;
  wheel.position = {50, 50};
  wheel.scroll = {0, -2};
  // The wheel is over Child, which has no scroll handler, so the event climbs to P.
  engine::EventSystem::Current().Post(wheel);
  f.Frame();
  EXPECT_EQ(scroller->total, (Vector2{0, -2}));

  // Two fingers: each presses and clicks its own object; lifting one leaves the other pressed.
  f.trace.clear();
  f.AddImage("Far", {500, 900, 100, 100});
  // Ids 0 and 1 are two fingers, each with its own press state.
  f.Down({50, 50}, 0);
  f.Down({550, 950}, 1);
  f.Up({50, 50}, 0);
  f.Frame();
  EXPECT_EQ(engine::EventSystem::Current().Input().TouchCount(), 1);
  f.Up({550, 950}, 1);
  f.Frame();
  // Lifting a finger also ends its hover, so Exit follows Click for the child and its parent. The
  // mouse stays where it is after a release and gets no such Exit.
  EXPECT_EQ(f.trace,
            (Trace{"Child:Enter", "P:Enter", "Child:Down", "Far:Enter", "Far:Down", "Child:Up",
                   "Child:Click", "Child:Exit", "P:Exit", "Far:Up", "Far:Click", "Far:Exit"}));
}

TEST(RoutingTest, ExecuteReachesOneObjectOrTheFirstAncestorWithAHandler) {
  EventFixture f;
  engine::Image* panel = f.AddImage("P", {0, 0, 400, 400});
  auto* plain = GameObject::Create("Plain", GameObject::TransformKind::Rect);
  plain->GetTransform()->SetParent(panel->GetTransform(), false);
  engine::PointerEventData data;
  // Execute looks only at the given object, which has no handler. ExecuteHierarchy climbs from it
  // and returns the object that handled the event, here the panel.
  EXPECT_FALSE(engine::ExecuteEvents::Execute(plain, EventKind::PointerClick, data));
  EXPECT_EQ(engine::ExecuteEvents::ExecuteHierarchy(plain, EventKind::PointerClick, data),
            panel->GetGameObject());
  EXPECT_EQ(f.trace, (Trace{"P:Click"}));
  // Neither the object nor an ancestor handles Drop, so the search gives null. A null target is
  // accepted too and counts as not handled.
  EXPECT_EQ(engine::ExecuteEvents::GetEventHandler(plain, EventKind::Drop), nullptr);
  EXPECT_FALSE(engine::ExecuteEvents::Execute(nullptr, EventKind::PointerClick, data));
}

}  // namespace
