/*
 * Checks the two pieces that hand work between threads: a queue of byte arrays that Get empties in
 * one call, and a counting semaphore whose decrease waits until the whole amount is there. Tests
 * on one thread pin down order, recycling and counts. The threaded ones let producers and a waiter
 * run freely and follow them through the queue's contents or the semaphore's sleep count, not
 * through timed pauses.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/OVBufferTool.h"
#include "net/OVMessageQueue.h"
#include "net/OVSemaphore.h"

namespace {

using Orvo::OVBytes;
using Orvo::OVMessageQueue;
using Orvo::OVSemaphore;

TEST(MessageQueueTest, GetTakesEverythingInOrderBehindWhatTheListHolds) {
  OVMessageQueue q(true);
  EXPECT_TRUE(q.Empty());
  q.Add(OVBytes{1});
  q.Add(OVBytes{2});
  q.Add(OVBytes{3});
  std::vector<OVBytes> list{OVBytes{8}, OVBytes{9}};
  // Get appends and does not replace: 8 and 9 keep places 0 and 1, and the queued 1, 2, 3 follow
  // at 2 to 4.
  q.Get(list);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], OVBytes{8});
  EXPECT_EQ(list[2], OVBytes{1});
  EXPECT_EQ(list[4], OVBytes{3});
  EXPECT_TRUE(q.Empty());
}

// Recycling needs both the constructor's flag and Dispose's argument. With either one false the
// arrays stay queued.
TEST(MessageQueueTest, DisposeRecyclesOnlyWhenAsked) {
  OVMessageQueue keeping(false);
  keeping.Add(OVBytes(5, 1));
  keeping.Dispose();
  EXPECT_FALSE(keeping.Empty());

  OVMessageQueue recycling(true);
  recycling.Add(OVBytes(23, 7));
  recycling.Add(OVBytes(23, 7));
  recycling.Dispose(false);
  EXPECT_FALSE(recycling.Empty());
  // The pool is shared by the process, so the test compares against a count taken just before and
  // not against a fixed number.
  const int before = Orvo::OVBufferTool::BufferCount();
  recycling.Dispose();
  EXPECT_TRUE(recycling.Empty());
  EXPECT_EQ(Orvo::OVBufferTool::BufferCount(), before + 2);
  EXPECT_EQ(Orvo::OVBufferTool::GetBuffer(23), OVBytes(23, 0));  // zeroed
  // Still usable, and each Dispose acts again.
  recycling.Add(OVBytes(23, 1));
  recycling.Dispose();
  EXPECT_TRUE(recycling.Empty());
  // Takes out what this test put in: two arrays went in, the zero check took one, and the later
  // Dispose added one, which leaves two.
  Orvo::OVBufferTool::GetBuffer(23);
  Orvo::OVBufferTool::GetBuffer(23);
}

TEST(MessageQueueTest, ConcurrentProducersLoseNothing) {
  OVMessageQueue q(false);
  constexpr int kPerThread = 2000;
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t) {
    producers.emplace_back([&q, t] {
      for (int i = 0; i < kPerThread; ++i)
        q.Add(OVBytes{static_cast<uint8_t>(t)});
    });
  }
  std::vector<OVBytes> got;
  // Get runs while the producers still add, so items come in batches of varying size. The loop
  // ends only when all 8000 are in.
  while (got.size() < 4u * kPerThread)
    q.Get(got);
  for (auto& p : producers)
    p.join();
  EXPECT_EQ(got.size(), 4u * kPerThread);
}

TEST(SemaphoreTest, CountsAreTakenWholeOrWaitedFor) {
  OVSemaphore s;
  s.IncreaseResCount();
  s.IncreaseResCount();
  s.DecreaseResCount(2);
  EXPECT_EQ(s.ResCount(), 0);
  // With a count of 0 the Try form answers false at once, where DecreaseResCount would block.
  EXPECT_FALSE(s.TryDecreaseResCount());
  s.IncreaseResCount(3);
  EXPECT_TRUE(s.TryDecreaseResCount(3));
}

TEST(SemaphoreTest, AWaiterForTwoSleepsThroughOneIncrease) {
  OVSemaphore s;
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    s.DecreaseResCount(2);
    done = true;
  });
  // Waits (without sleeping) until the waiter has gone to sleep `n` times, or passed.
  const auto asleep = [&s, &done](int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Checking `done` as well ends the wait early if the waiter passed, so the EXPECT_FALSE
    // further down reports it at once.
    while (s.SleepCount() < n && !done.load()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  };
  ASSERT_TRUE(asleep(1));
  // Must be read before the increase. Read afterwards it could already include the second sleep,
  // and the wait below would look for a third.
  const int sleeps = s.SleepCount();
  s.IncreaseResCount();
  // Woken, the waiter found the count short and went back to sleep: it had its chance to
  // pass and did not. It does pass after the second increase.
  ASSERT_TRUE(asleep(sleeps + 1));
  EXPECT_FALSE(done.load());
  s.IncreaseResCount();
  waiter.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(s.ResCount(), 0);
}

TEST(SemaphoreTest, ABlockedDecreaseGoesOnAfterAnIncreaseFromAnotherThread) {
  OVSemaphore s;
  std::thread raiser([&] { s.IncreaseResCount(); });
  // Both orders are fine: if the raiser ran first the count is already 1 and this passes straight
  // through, otherwise it blocks until the increase.
  s.DecreaseResCount();
  raiser.join();
  EXPECT_EQ(s.ResCount(), 0);
}

}  // namespace
