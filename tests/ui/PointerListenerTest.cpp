#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/events/EventFixture.h"
#include "engine/object/GameObject.h"
#include "engine/player/Time.h"
#include "engine/scene/Template.h"
#include "ui/UIClickListener.h"
#include "ui/UIDoubleClickListener.h"
#include "ui/UIDownListener.h"
#include "ui/UIDragListener.h"
#include "ui/UIEnterListener.h"
#include "ui/UIMultiClickListener.h"
#include "ui/UIWidgetTypes.h"

namespace {

using engine::GameObject;
using engine::Vector2;
using orvo::test::EventFixture;
using Trace = std::vector<std::string>;

std::string Show(Vector2 v) {
  return "(" + std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) +
         ")";
}

// Callbacks that write "<id>" or "<id> <command> [<vector>]" into a trace, as a script would.
struct Recorder {
  Trace trace;
  Callback<int32_t> Plain() {
    return std::function<void(int32_t)>(
        [this](int32_t id) { trace.push_back(std::to_string(id)); });
  }
  Callback<int32_t, std::string> Command() {
    return std::function<void(int32_t, std::string)>([this](int32_t id, const std::string& c) {
      trace.push_back(std::to_string(id) + " " + c);
    });
  }
  Callback<int32_t, std::string, Vector2> Drag() {
    return std::function<void(int32_t, std::string, Vector2)>(
        [this](int32_t id, const std::string& c, Vector2 v) {
          trace.push_back(std::to_string(id) + " " + c + " " + Show(v));
        });
  }
};

// A 200 x 200 image at (100, 100) on the fixture's screen carrying listener L with id 7.
template <class L>
L* Listened(EventFixture& f) {
  engine::Image* image = f.AddImage("Target", {100, 100, 200, 200});
  L* listener = image->GetGameObject()->AddComponent<L>();
  listener->SetId(7);
  return listener;
}

TEST(PointerListenerTest, EachListenerTurnsItsEventsIntoCalls) {
  const Vector2 in{150, 150}, out{600, 1000};
  {
    EventFixture f;
    Recorder r;
    auto* l = Listened<Orvo::UIClickListener>(f);
    l->RegisterEvent(r.Plain());
    f.Click(in);
    f.Click(in);
    f.Frame();
    EXPECT_EQ(r.trace, (Trace{"7", "7"}));
  }
  {
    EventFixture f;
    Recorder r;
    Listened<Orvo::UIDownListener>(f)->RegisterEvent(r.Command());
    f.Down(in);
    f.Frame();
    f.Up(out);  // released elsewhere: still an up for the pressed object, and no click
    f.Frame();
    EXPECT_EQ(r.trace, (Trace{"7 Down", "7 Up"}));
  }
  {
    EventFixture f;
    Recorder r;
    Listened<Orvo::UIEnterListener>(f)->RegisterEvent(r.Command());
    f.Move(out);
    f.Move(in);
    f.Move({160, 160});
    f.Move(out);
    f.Frame();
    EXPECT_EQ(r.trace, (Trace{"7 Enter", "7 Exit"}));
  }
}

TEST(PointerListenerTest, ADragDeliversDeltasBetweenPositions) {
  EventFixture f;
  Recorder r;
  Listened<Orvo::UIDragListener>(f)->RegisterEvent(r.Drag());
  f.Down({150, 150});
  f.Move({180, 150});
  f.Move({200, 170});
  f.Move({190, 170});
  f.Up({190, 170});
  f.Frame();
  EXPECT_EQ(r.trace, (Trace{"7 BeginDrag (180,150)", "7 Draging (30,0)", "7 Draging (20,20)",
                            "7 Draging (-10,0)", "7 EndDrag (190,170)"}));
}

TEST(PointerListenerTest, WithoutACallbackEventsAreIgnoredAndClearDropsIt) {
  EventFixture f;
  Recorder r;
  auto* l = Listened<Orvo::UIClickListener>(f);
  f.Click({150, 150});
  f.Frame();
  l->RegisterEvent(r.Plain());
  l->Clear();
  f.Click({150, 150});
  f.Frame();
  l->RegisterEvent(r.Plain());
  l->RemoveEvent();
  f.Click({150, 150});
  f.Frame();
  EXPECT_TRUE(r.trace.empty());
  // A callback that clears its own listener while it runs is called once, and no more.
  l->RegisterEvent(std::function<void(int32_t)>([&](int32_t id) {
    r.trace.push_back(std::to_string(id));
    l->Clear();
  }));
  f.Click({150, 150});
  f.Click({150, 150});
  f.Frame();
  EXPECT_EQ(r.trace, Trace{"7"});
}

// Clicks on virtual time: one frame is 0.125 s of real time, so the intervals below are exact.
// A click given for frame n is posted before frame n runs and handled at its time.
struct Timed {
  static constexpr double kStep = 0.125;
  EventFixture f{kStep};
  Recorder r;
  // Runs `frames` frames; clicks on the frames listed; returns the frames on which a call came.
  std::vector<int> Run(int frames, const std::vector<int>& clicks) {
    std::vector<int> calls;
    for (int n = 0; n < frames; ++n) {
      for (int c : clicks)
        if (c == n) f.Click({150, 150});
      const size_t before = r.trace.size();
      f.Frame();
      if (r.trace.size() > before) calls.insert(calls.end(), r.trace.size() - before, n);
    }
    return calls;
  }
};

TEST(PointerListenerTest, DoubleClicksPairClicksLessThanTheIntervalApart) {
  struct Case {
    std::string name;
    std::vector<int> clicks;  // frames of 0.125 s; the interval is 0.5 s = 4 frames
    std::vector<int> calls;
  };
  const std::vector<Case> cases = {
      {"a single click calls nothing", {1}, {}},
      {"two quick clicks call on the second", {1, 2}, {2}},
      {"three quick clicks call once; the third waits for a fourth", {1, 2, 3}, {2}},
      {"the fourth then completes the second pair", {1, 2, 3, 4}, {2, 4}},
      {"clicks exactly the interval apart are no pair", {1, 5}, {}},
      {"the late click is a new first click", {1, 5, 6}, {6}},
      {"just under the interval is a pair", {1, 4}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timed t;
    auto* l = Listened<Orvo::UIDoubleClickListener>(t.f);
    l->RegisterEvent(t.r.Plain());
    EXPECT_EQ(t.Run(12, c.clicks), c.calls);
  }
}

TEST(PointerListenerTest, ListenersCountOnRealTimeNotGameTime) {
  Timed t;
  auto* l = Listened<Orvo::UIDoubleClickListener>(t.f);
  l->RegisterEvent(t.r.Plain());
  engine::Time::SetTimeScale(0);  // a paused game: the clicks still pair
  EXPECT_EQ(t.Run(6, {1, 2}), (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(l->lastClickTime, 0);
  engine::Time::SetTimeScale(1);
}

TEST(PointerListenerTest, MultiClicksCallOnceAfterEachBurst) {
  struct Case {
    std::string name;
    std::vector<int> clicks;  // frames of 0.125 s; the interval is set to 0.25 s = 2 frames
    std::vector<int> calls;
  };
  const std::vector<Case> cases = {
      {"a single click calls one interval later, on the frame that notices", {1}, {3}},
      {"quick clicks make one burst", {1, 2, 3, 4}, {6}},
      {"two bursts call twice", {1, 2, 6}, {4, 8}},
      // At frame 3 the interval has passed, but the click is handled before the frame's check:
      // it ends the burst and is dropped, starting nothing.
      {"a late click before any frame noticed ends the burst and is lost", {1, 3}, {3}},
      {"the click after a lost one starts a new burst", {1, 3, 4}, {3, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timed t;
    auto* l = Listened<Orvo::UIMultiClickListener>(t.f);
    l->interval = 0.25f;
    l->RegisterEvent(t.r.Plain());
    EXPECT_EQ(t.Run(12, c.clicks), c.calls);
    EXPECT_FALSE(l->isStartClick);
    EXPECT_FLOAT_EQ(l->lastClickTime, 0);
  }
}

TEST(PointerListenerTest, MultiClickDefaultIntervalAndClearDuringABurst) {
  {
    Timed t;
    auto* l = Listened<Orvo::UIMultiClickListener>(t.f);
    l->RegisterEvent(t.r.Plain());
    // 0.3 s: the third frame after the click (0.375 s) is the first to notice.
    EXPECT_EQ(t.Run(8, {1}), (std::vector<int>{4}));
  }
  {
    Timed t;
    auto* l = Listened<Orvo::UIMultiClickListener>(t.f);
    l->interval = 0.25f;
    l->RegisterEvent(t.r.Plain());
    EXPECT_TRUE(t.Run(2, {1}).empty());
    l->Clear();
    EXPECT_TRUE(l->isStartClick);  // the burst goes on...
    EXPECT_TRUE(t.Run(6, {}).empty());
    EXPECT_FALSE(l->isStartClick);  // ...and ends without a call
  }
}

TEST(PointerListenerTest, AuthoredFieldsComeFromTemplates) {
  orvo::test::TestPlayer player;
  Orvo::RegisterUIWidgetTypes();
  engine::Template* t = engine::Template::Parse(
      R"({"format": 1, "objects": [{"name": "Buttons", "components": [
        {"type": "UIClickListener", "fields": {"id": 3}},
        {"type": "UIDoubleClickListener", "fields": {"id": 4, "interval": 0.25}},
        {"type": "UIMultiClickListener", "fields": {"id": 5, "interval": 0.75}},
        {"type": "UIDownListener", "fields": {"id": 6}},
        {"type": "UIDragListener", "fields": {"id": 8}},
        {"type": "UIEnterListener"}]}]})",
      "Assets/UI/Buttons.tpl", player->Assets());
  GameObject* o = t->Instantiate();
  EXPECT_EQ(o->GetComponent<Orvo::UIClickListener>()->id, 3);
  EXPECT_EQ(o->GetComponent<Orvo::UIDoubleClickListener>()->id, 4);
  EXPECT_FLOAT_EQ(o->GetComponent<Orvo::UIDoubleClickListener>()->interval, 0.25f);
  EXPECT_EQ(o->GetComponent<Orvo::UIMultiClickListener>()->id, 5);
  EXPECT_FLOAT_EQ(o->GetComponent<Orvo::UIMultiClickListener>()->interval, 0.75f);
  EXPECT_EQ(o->GetComponent<Orvo::UIDownListener>()->id, 6);
  EXPECT_EQ(o->GetComponent<Orvo::UIDragListener>()->id, 8);
  EXPECT_EQ(o->GetComponent<Orvo::UIEnterListener>()->id, 0);
}

TEST(PointerListenerTest, AClosedWindowsClearPassReachesEveryListener) {
  EventFixture f;
  Recorder r;
  auto* click = Listened<Orvo::UIClickListener>(f);
  click->RegisterEvent(r.Plain());
  auto* down = click->GetGameObject()->AddComponent<Orvo::UIDownListener>();
  down->RegisterEvent(r.Command());
  for (Orvo::IEventClear* c : click->GetGameObject()->GetComponentsInChildren<Orvo::IEventClear>())
    c->Clear();
  f.Click({150, 150});
  f.Frame();
  EXPECT_TRUE(r.trace.empty());
}

}  // namespace
