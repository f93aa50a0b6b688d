#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/player/AsyncOperation.h"
#include "engine/player/Clock.h"
#include "engine/player/Routine.h"
#include "engine/player/Time.h"
#include "support/TestPlayer.h"

namespace {

using engine::GameObject;
using engine::Routine;
using engine::Time;

class Counter : public engine::Behaviour {
 public:
  int updates = 0;
  int fixedUpdates = 0;
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixedUpdates; }
};

class Host : public engine::Behaviour {};

struct Trace {
  std::vector<std::string> lines;
  void Add(const std::string& what) {
    lines.push_back(what + "@" + std::to_string(Time::FrameCount()));
  }
};

TEST(TimeTest, VirtualClockStepsTimeAndScalesIt) {
  orvo::test::TestPlayer player(0.1);
  player.Frames(3);
  EXPECT_EQ(Time::FrameCount(), 3);
  EXPECT_NEAR(Time::GameTime(), 0.3, 1e-9);  // every frame, the first included, takes a step
  EXPECT_NEAR(Time::DeltaTime(), 0.1, 1e-9);

  Time::SetTimeScale(0.5);
  player.Frames(2);
  EXPECT_NEAR(Time::DeltaTime(), 0.05, 1e-9);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 0.1, 1e-9);
  EXPECT_NEAR(Time::GameTime(), 0.4, 1e-9);
  EXPECT_NEAR(Time::UnscaledTime(), 0.5, 1e-9);

  Time::SetTimeScale(-2);
  EXPECT_EQ(Time::TimeScale(), 0);
  EXPECT_THROW(Time::SetFixedDeltaTime(0), std::invalid_argument);
}

// The first real-time frame has no predecessor: it reports the target step (or one frame of
// the default rate when frames are not paced), never 0, so that 1 / deltaTime is safe.
TEST(TimeTest, TheFirstRealTimeFrameReportsTheTargetStep) {
  for (const double target : {1.0 / 30, 1.0 / 60, 0.0}) {
    engine::RealClock clock;
    const double expected = target > 0 ? target : engine::RealClock::kUnpacedFirstStep;
    EXPECT_DOUBLE_EQ(clock.BeginFrame(target), expected) << target;
  }
  EXPECT_GT(engine::RealClock::kUnpacedFirstStep, 0.0);
}

TEST(TimeTest, FixedUpdateRunsOncePerPhysicsStepThatFits) {
  struct Case {
    double frameStep;
    double timeScale;
    int frames;
    int expectedFixed;
  };
  // 0.02 s physics step: a 0.05 s frame holds two and a half steps, so 10 frames hold 25.
  const std::vector<Case> cases = {
      {0.05, 1.0, 10, 25}, {0.01, 1.0, 10, 5}, {0.05, 0.0, 10, 0}, {0.05, 2.0, 4, 20}};
  for (const Case& c : cases) {
    orvo::test::TestPlayer player(c.frameStep);
    Time::SetTimeScale(c.timeScale);
    auto* counter = GameObject::Create("c")->AddComponent<Counter>();
    player.Frames(c.frames);
    EXPECT_EQ(counter->updates, c.frames);
    EXPECT_EQ(counter->fixedUpdates, c.expectedFixed)
        << "step " << c.frameStep << " scale " << c.timeScale;
  }
}

TEST(TimeTest, LongFramesAreCappedByTheMaximumStep) {
  orvo::test::TestPlayer player(5.0);
  auto* counter = GameObject::Create("c")->AddComponent<Counter>();
  player.Frames(1);
  EXPECT_NEAR(Time::DeltaTime(), 1.0 / 3.0, 1e-9);
  EXPECT_LE(counter->fixedUpdates, 17);  // bounded: a stalled frame never runs 250 physics steps
}

Routine Waits(Trace& trace, std::shared_ptr<engine::AsyncOperation> op, const bool& flag) {
  trace.Add("start");
  co_await engine::NextFrame{};
  trace.Add("next");
  co_await engine::EndOfFrame{};
  trace.Add("end");
  co_await engine::WaitSeconds{0.25};
  trace.Add("seconds");
  co_await engine::WaitUntil{[&flag] { return flag; }};
  trace.Add("until");
  co_await op;
  trace.Add("async");
}

TEST(RoutineTest, EachAwaitableResumesAtItsPointOnVirtualTime) {
  orvo::test::TestPlayer player(0.1);
  Trace trace;
  auto op = std::make_shared<engine::AsyncOperation>();
  bool flag = false;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  player.Frames(1);
  const auto handle = host->StartRoutine(Waits(trace, op, flag));
  EXPECT_EQ(trace.lines, std::vector<std::string>{"start@1"});
  player.Frames(1);  // frame 2: next frame, then end of the same frame
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"start@1", "next@2", "end@2"}));
  player.Frames(3);  // 0.25 s of game time have passed at frame 5 (0.1 s per frame)
  EXPECT_EQ(trace.lines.back(), "seconds@5");
  player.Frames(2);
  EXPECT_EQ(trace.lines.back(), "seconds@5");
  flag = true;
  player.Frames(1);
  EXPECT_EQ(trace.lines.back(), "until@8");
  player.Frames(2);
  EXPECT_FALSE(handle.IsDone());
  op->Complete();
  player.Frames(1);
  EXPECT_EQ(trace.lines.back(), "async@11");
  EXPECT_TRUE(handle.IsDone());
}

Routine Child(Trace& trace) {
  trace.Add("child");
  co_await engine::NextFrame{};
  trace.Add("child-done");
}

Routine Parent(Trace& trace) {
  co_await Child(trace);
  trace.Add("parent");
}

TEST(RoutineTest, ParentResumesWhenItsChildEnds) {
  orvo::test::TestPlayer player;
  Trace trace;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  host->StartRoutine(Parent(trace));
  player.Frames(2);
  ASSERT_EQ(trace.lines.size(), 3u);
  EXPECT_EQ(trace.lines[1].substr(0, 10), "child-done");
  EXPECT_EQ(trace.lines[2].substr(0, 6), "parent");
}

Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await engine::NextFrame{};
  }
}

TEST(RoutineTest, RoutinesStopWithTheirHostOrOnRequest) {
  orvo::test::TestPlayer player;
  int a = 0;
  int b = 0;
  int c = 0;
  auto* hostA = GameObject::Create("a")->AddComponent<Host>();
  auto* hostB = GameObject::Create("b")->AddComponent<Host>();
  hostA->StartRoutine(Forever(a));
  const auto stopped = hostB->StartRoutine(Forever(b));
  hostB->StartRoutine(Forever(c));
  player.Frames(2);
  EXPECT_EQ(a, 3);

  engine::Object::Destroy(hostA->GetGameObject());
  hostB->StopRoutine(stopped);
  EXPECT_TRUE(stopped.IsDone());
  player.Frames(3);
  EXPECT_LE(a, 4);  // at most the frame in which the destroy was requested
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, 6);
  hostB->StopAllRoutines();
  player.Frames(1);
  EXPECT_EQ(c, 6);
}

// A host's routines are found through its object slot. Here the slot passes to a new host while
// the old host's routine still waits to be dropped, and a routine leaves from the middle of the
// new host's routines: stopping all of them still reaches exactly the host's own.
TEST(RoutineTest, StoppingAllOfAHostReachesExactlyItsOwnRoutines) {
  orvo::test::TestPlayer player;
  int a = 0;
  int b1 = 0;
  int b2 = 0;
  int b3 = 0;
  int other = 0;
  GameObject* object = GameObject::Create("g");
  auto* old = object->AddComponent<Host>();
  old->StartRoutine(Forever(a));
  player.Frames(1);
  const uint32_t slot = old->Slot();
  engine::Object::Destroy(old);
  player.Frames(1);
  const int aAtDestroy = a;
  auto* host = object->AddComponent<Host>();
  ASSERT_EQ(host->Slot(), slot);
  const auto first = host->StartRoutine(Forever(b1));
  const auto middle = host->StartRoutine(Forever(b2));
  const auto last = host->StartRoutine(Forever(b3));
  GameObject::Create("n")->AddComponent<Host>()->StartRoutine(Forever(other));
  host->StopRoutine(middle);
  player.Frames(1);
  host->StopAllRoutines();
  player.Frames(2);
  EXPECT_EQ(a, aAtDestroy);
  EXPECT_EQ(b1, 2);
  EXPECT_EQ(b2, 1);
  EXPECT_EQ(b3, 2);
  EXPECT_EQ(other, 4);
  EXPECT_TRUE(first.IsDone() && last.IsDone());
}

Routine OneFrame() {
  co_await engine::NextFrame{};
}

// A handle keeps answering once its routine's entry is compacted away, and a handle from an
// earlier Player never names a routine of a later one.
TEST(RoutineTest, HandlesAnswerAfterTheirEntryIsGoneAndAcrossPlayers) {
  engine::RoutineHandle earlier;
  {
    orvo::test::TestPlayer player;
    int ticks = 0;
    earlier = GameObject::Create("a")->AddComponent<Host>()->StartRoutine(Forever(ticks));
    EXPECT_FALSE(earlier.IsDone());
  }
  EXPECT_TRUE(earlier.IsDone());
  orvo::test::TestPlayer player;
  int ticks = 0;
  auto* host = GameObject::Create("b")->AddComponent<Host>();
  const auto running = host->StartRoutine(Forever(ticks));
  const auto finished = host->StartRoutine(OneFrame());
  EXPECT_TRUE(earlier.IsDone());
  EXPECT_FALSE(running.IsDone());
  EXPECT_FALSE(finished.IsDone());
  player.Frames(3);
  EXPECT_TRUE(finished.IsDone());
  EXPECT_FALSE(running.IsDone());
  engine::Object::Destroy(host->GetGameObject());
  player.Frames(2);
  EXPECT_TRUE(running.IsDone());
  EXPECT_TRUE(engine::RoutineHandle().IsDone());
}

Routine Throws() {
  co_await engine::NextFrame{};
  throw std::runtime_error("routine failed");
}

TEST(RoutineTest, AnErrorInARoutineIsReportedAndEndsOnlyThatRoutine) {
  orvo::test::TestPlayer player;
  int ticks = 0;
  auto* host = GameObject::Create("h")->AddComponent<Host>();
  const auto failing = host->StartRoutine(Throws());
  host->StartRoutine(Forever(ticks));
  player.Frames(3);
  EXPECT_EQ(player->ErrorCount(), 1);
  EXPECT_TRUE(failing.IsDone());
  EXPECT_EQ(ticks, 4);
}

}  // namespace
