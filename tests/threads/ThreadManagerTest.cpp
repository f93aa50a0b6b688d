/*
 * Tests how worker threads report back to the main thread through the thread manager. Workers run
 * a body on their own thread; their start, error and finish events, and any queued actions, wait
 * until the test steps the player. Two ways of waiting matter: FramesUntil steps frames while it
 * waits, whereas AwaitExit steps none, so what a worker produced stays queued and the next single
 * step can be checked exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Logger.h"
#include "core/Main.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "support/TestPlayer.h"
#include "threads/ThreadManager.h"

namespace {

using Orvo::OVThread;
using Orvo::ThreadManager;
using Event = std::pair<int, std::string>;

// The callbacks write to plain vectors and flags without locks. That works because delivery
// happens on the thread that steps the player, which is also the thread that reads them.
class ThreadManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The level is static and outlives the test, so TearDown puts it back to 0.
    Orvo::Logger::LogLevel = 1;
    manager = ThreadManager::Instance();
  }
  void TearDown() override {
    // Runs while the player and console members still exist, and drops workers whose callbacks
    // refer to the test's locals.
    manager->Dispose();
    Orvo::Logger::LogLevel = 0;
  }

  // A callback that records (state, msg) and the thread it ran on.
  Orvo::OVThreadCallback Record(std::vector<Event>& into) {
    // The callback holds a reference, so the vector must outlive delivery. A wrong thread is noted
    // in a flag for the test body to check.
    return [&into, this](int state, const std::string& msg) {
      if (std::this_thread::get_id() != mainThread) offMain = true;
      into.emplace_back(state, msg);
    };
  }

  // Runs frames until the condition holds; a generous wall-clock bound keeps a broken build
  // from hanging, and a short pause between frames leaves the workers the processor.
  bool FramesUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before each step, so one that already holds costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      player->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // A failed ASSERT here returns from this helper alone; the calling test goes on.
  static void AwaitExit(const std::shared_ptr<OVThread>& thread) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!thread->HasExit() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::yield();
    }
    ASSERT_TRUE(thread->HasExit());
  }

  static bool IsDecimal(const std::string& text) {
    // The empty check is needed because find_first_not_of also gives npos for an empty string.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  }

  // Declared before the player, so it is still capturing while the player is destroyed.
  engine::ConsoleCapture console;
  orvo::test::TestPlayer player;
  ThreadManager* manager = nullptr;
  const std::thread::id mainThread = std::this_thread::get_id();
  bool offMain = false;
};

TEST_F(ThreadManagerTest, WorkerEventsArriveInOrderOnTheMainThread) {
  struct Case {
    const char* name;
    Orvo::OVThreadRunning body;
    std::vector<int> states;
  };
  // The states are 0 for start, -1 for error and 1 for finish. A missing body counts as one that
  // returns at once, and a body that throws still finishes after its error.
  const std::vector<Case> cases = {
      {"returns at once", [] {}, {0, 1}},
      {"no body", nullptr, {0, 1}},
      {"throws", [] { throw std::runtime_error("boom"); }, {0, -1, 1}},
      {"throws a non-exception", [] { throw 7; }, {0, -1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Event> events;
    const auto worker = manager->NewThread(c.body, Record(events));
    bool listedUntilFinish = true;
    ASSERT_TRUE(FramesUntil([&] {
      const bool finished = !events.empty() && events.back().first == OVThread::THREAD_FINISH;
      const auto& list = manager->Threads();
      // Checked before every frame, so a worker dropped from the list ahead of its finish event is
      // caught at the frame boundary where it happens.
      const bool listed = std::find(list.begin(), list.end(), worker) != list.end();
      if (!finished && !listed) listedUntilFinish = false;
      return finished;
    }));
    EXPECT_TRUE(listedUntilFinish) << "forgotten before its finish event was delivered";
    std::vector<int> states;
    for (const auto& [state, msg] : events)
      states.push_back(state);
    EXPECT_EQ(states, c.states);
    // The wait above succeeded, so there is at least one event. Start and finish both carry the
    // worker's id as text.
    const std::string id = events.front().second;
    EXPECT_TRUE(IsDecimal(id)) << id;
    EXPECT_EQ(events.back().second, id);
    EXPECT_EQ(worker->Id(), id);
    // The finish may be delivered by a tick that read the exit flag just before it was set;
    // the next tick forgets the worker.
    EXPECT_TRUE(FramesUntil([&] { return manager->Threads().empty(); }));
    EXPECT_FALSE(offMain);
  }
}

TEST_F(ThreadManagerTest, ErrorTextNamesWorkerMessageAndTypeAndIsLogged) {
  std::vector<Event> events;
  manager->NewThread([] { throw std::out_of_range("index 9"); }, Record(events));
  // Start, error and finish make three events.
  ASSERT_TRUE(FramesUntil([&] { return events.size() == 3; }));
  const std::string& id = events[0].second;
  ASSERT_EQ(events[1].first, OVThread::THREAD_ERROR);
  // The parts are joined without extra separators: id 12 would give "12ThreadManager index
  // 9std::out_of_range: index 9".
  EXPECT_EQ(events[1].second, id + "ThreadManager index 9" + "std::out_of_range: index 9");
  EXPECT_EQ(console.Errors(), std::vector<std::string>{events[1].second});
}

TEST_F(ThreadManagerTest, WithoutCallbackNothingIsDeliveredButTheErrorIsLogged) {
  const auto worker = manager->NewThread([] { throw std::runtime_error("quiet"); }, nullptr);
  // With no callback there is no event to wait for, so the emptied list shows that the worker is
  // done.
  ASSERT_TRUE(FramesUntil([&] { return manager->Threads().empty(); }));
  ASSERT_EQ(console.Errors().size(), 1u);
  EXPECT_EQ(console.Errors()[0],
            worker->Id() + "ThreadManager quiet" + "std::runtime_error: quiet");
}

TEST_F(ThreadManagerTest, WorkersAreVisitedInCreationOrder) {
  std::vector<Event> events;
  std::vector<std::shared_ptr<OVThread>> workers;
  for (int i = 0; i < 3; ++i)
    workers.push_back(manager->NewThread([] {}, Record(events)));
  for (const auto& worker : workers)
    AwaitExit(worker);
  // All three workers have exited, so this one step must deliver their six events and forget them.
  player->Step();
  ASSERT_EQ(events.size(), 6u);
  for (size_t i = 0; i < workers.size(); ++i) {
    // Two events per worker, grouped by worker: worker 1 owns entries 2 and 3, whatever order the
    // threads really ended in.
    EXPECT_EQ(events[2 * i], Event(OVThread::THREAD_START, workers[i]->Id()));
    EXPECT_EQ(events[2 * i + 1], Event(OVThread::THREAD_FINISH, workers[i]->Id()));
  }
  EXPECT_TRUE(manager->Threads().empty());
}

TEST_F(ThreadManagerTest, CallbackErrorIsLoggedAndDropsTheRestOfItsBatch) {
  std::vector<Event> events;
  const auto worker = manager->NewThread([] {},
                                         [&](int state, const std::string& msg) {
                                           events.emplace_back(state, msg);
                                           // Thrown after recording, so the start event is counted
                                           // and the missing finish shows that the batch was cut
                                           // short.
                                           throw std::runtime_error("callback failed");
                                         });
  AwaitExit(worker);
  player->Step();
  EXPECT_EQ(events.size(), 1u) << "the finish event of the same batch must be dropped";
  EXPECT_EQ(console.Errors(), std::vector<std::string>{"Got exception :callback failed"});
  // The worker is forgotten even though its finish was not delivered.
  EXPECT_TRUE(manager->Threads().empty());
}

TEST_F(ThreadManagerTest, ActionsRunOnTheMainThreadAfterTheFramesWorkerEvents) {
  std::vector<std::string> order;
  std::thread::id ranOn;
  const auto worker = manager->NewThread(
      [this, &order, &ranOn] {
        manager->AddActionForEngineMainThread([&] {
          ranOn = std::this_thread::get_id();
          order.push_back("action");
          // Queued while the actions of the frame are running, so it has to wait for the next
          // frame; otherwise an action that requeues itself could hold up a frame forever.
          manager->AddActionForEngineMainThread([&] { order.push_back("queued by action"); });
        });
      },
      [&](int state, const std::string&) { order.push_back("event " + std::to_string(state)); });
  // Once the worker has exited, its action is certainly queued, so the order within one step is
  // fixed.
  AwaitExit(worker);
  player->Step();
  EXPECT_EQ(order, (std::vector<std::string>{"event 0", "event 1", "action"}));
  EXPECT_EQ(ranOn, mainThread);
  player->Step();
  EXPECT_EQ(order.back(), "queued by action");
}

TEST_F(ThreadManagerTest, FailingActionIsReportedAndTheRestRunNextFrame) {
  std::vector<int> ran;
  manager->AddActionForEngineMainThread([&] { ran.push_back(1); });
  manager->AddActionForEngineMainThread([] { throw std::runtime_error("action failed"); });
  manager->AddActionForEngineMainThread([&] { ran.push_back(3); });
  const int errorsBefore = player->ErrorCount();
  // Action 1 runs, action 2 throws and ends this frame's run, and action 3 stays queued for the
  // second step.
  player->Step();
  EXPECT_EQ(ran, std::vector<int>{1});
  EXPECT_EQ(player->ErrorCount(), errorsBefore + 1);
  EXPECT_TRUE(console.Contains("action failed"));
  player->Step();
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
}

TEST_F(ThreadManagerTest, ActionsFromManyThreadsAllRunOnce) {
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::vector<int> ran;
  std::vector<std::shared_ptr<OVThread>> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.push_back(manager->NewThread(
        [this, &ran, t] {
          for (int i = 0; i < kEach; ++i) {
            // The thread and loop numbers are captured by value, as both have moved on by the time
            // the action runs. Each action gets a unique number: thread 2, action 5 gives 405.
            manager->AddActionForEngineMainThread([&ran, t, i] { ran.push_back(t * kEach + i); });
          }
        },
        nullptr));
  }
  ASSERT_TRUE(FramesUntil([&] { return ran.size() == kThreads * kEach; }));
  std::vector<int> sorted = ran;
  std::sort(sorted.begin(), sorted.end());
  // Sorted values equal to 0 through 799 prove that no action was lost or run twice.
  for (int i = 0; i < kThreads * kEach; ++i)
    ASSERT_EQ(sorted[i], i);
  // Each thread's actions keep the order it queued them in.
  for (int t = 0; t < kThreads; ++t) {
    // Starting at -1 lets thread 0's first value, 0, pass the strict comparison.
    int last = -1;
    for (const int value : ran) {
      // Integer division recovers the thread: 405 / 200 is 2. Values of different threads may
      // interleave freely.
      if (value / kEach != t) continue;
      EXPECT_GT(value, last);
      last = value;
    }
  }
}

// Dispose, Restart and destroying the manager all abandon live workers and queued actions.
TEST_F(ThreadManagerTest, AbandonedWorkerDeliversNothingMore) {
  struct Case {
    const char* name;
    std::function<void(ThreadManager&)> abandon;
  };
  const std::vector<Case> cases = {
      {"Dispose", [](ThreadManager& m) { m.Dispose(); }},
      {"Restart", [](ThreadManager& m) { m.Restart(); }},
      {"destroyed", [](ThreadManager& m) { m.DestroySelf(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.Clear();
    // Fetched anew for each case, because the last case destroys the manager.
    manager = ThreadManager::Instance();
    std::vector<Event> events;
    std::promise<void> release;
    // The worker holds its own copy of the shared future and blocks on it, so it is surely still
    // running when it is abandoned.
    std::shared_future<void> released = release.get_future().share();
    bool actionRan = false;
    const auto worker = manager->NewThread([released] { released.wait(); }, Record(events));
    // Waits for the start event first, which makes it the one event expected at the end.
    ASSERT_TRUE(FramesUntil([&] { return !events.empty(); }));
    manager->AddActionForEngineMainThread([&] { actionRan = true; });
    c.abandon(*manager);
    EXPECT_TRUE(console.Contains("cannot be aborted")) << "the detach is reported on the console";
    // Released after the abandonment, so the body ends on a detached thread and its finish has
    // nowhere to go.
    release.set_value();
    AwaitExit(worker);
    player.Frames(3);
    EXPECT_EQ(events, std::vector<Event>{Event(OVThread::THREAD_START, worker->Id())});
    EXPECT_FALSE(actionRan);
    // The pointer may refer to a destroyed manager; TearDown needs a live one too.
    manager = ThreadManager::Instance();
    EXPECT_TRUE(manager->Threads().empty());
  }
}

TEST_F(ThreadManagerTest, DisposeFromACallbackStopsDelivery) {
  std::vector<Event> first;
  std::vector<Event> second;
  const auto a = manager->NewThread([] {},
                                    [&](int state, const std::string& msg) {
                                      first.emplace_back(state, msg);
                                      // Called from inside delivery, on the start event. It must
                                      // cut off this worker's own finish as well as everything
                                      // from the second worker.
                                      manager->Dispose();
                                    });
  const auto b = manager->NewThread([] {}, Record(second));
  // Both workers have exited, so events from both are waiting when the first callback disposes the
  // manager.
  AwaitExit(a);
  AwaitExit(b);
  player.Frames(2);
  EXPECT_EQ(first.size(), 1u);
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(manager->Threads().empty());
}

TEST_F(ThreadManagerTest, WorkerStartedFromACallbackIsDeliveredToo) {
  std::vector<Event> inner;
  bool started = false;
  manager->NewThread([] {},
                     [&](int state, const std::string&) {
                       // The new worker is created while the manager is still delivering, so its
                       // list changes during the visit.
                       if (state == OVThread::THREAD_FINISH && !started) {
                         started = true;
                         manager->NewThread([] {}, Record(inner));
                       }
                     });
  ASSERT_TRUE(FramesUntil([&] { return inner.size() == 2; }));
  EXPECT_TRUE(FramesUntil([&] { return manager->Threads().empty(); }));
}

TEST_F(ThreadManagerTest, BootStartsTheManager) {
  manager->DestroySelf();
  // Gives the destroyed manager a frame to go, so that the one found below must come from Boot.
  player->Step();
  try {
    Orvo::Main::Boot(Orvo::Main::BootKind::Main);
  } catch (const std::exception&) {
    // Later boot steps may need a full game folder; the thread manager comes before them.
  }
  // Looks at the stored instance directly, before the later call to Instance().
  ASSERT_FALSE(ThreadManager::mInstance.IsNull());
  EXPECT_NE(engine::GameObject::Find("ThreadManager"), nullptr);
  // The old pointer refers to the destroyed manager, and TearDown disposes through this one.
  manager = ThreadManager::Instance();
}

}  // namespace
