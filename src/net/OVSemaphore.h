#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Orvo {

// A counting semaphore: the send thread sleeps on it until the main thread has queued
// something. The count is tested and the wait begun under one lock, so no increase is lost.
// Any thread may call any operation.
class OVSemaphore {
 public:
  OVSemaphore() = default;

  // Blocks until the count is at least `count`, then subtracts it.
  void DecreaseResCount() { DecreaseResCount(1); }
  void DecreaseResCount(int count);
  // Subtracts `count` when the count allows it, without waiting; true when it did.
  bool TryDecreaseResCount(int count = 1);
  // Adds `count` and wakes the waiting threads.
  void IncreaseResCount() { IncreaseResCount(1); }
  void IncreaseResCount(int count);

  int ResCount() const;
  // How many times a waiter has gone to sleep (again, after a wake-up that found the count
  // short): tests and diagnostics.
  int SleepCount() const { return sleeps_.load(); }

 private:
  std::atomic<int> sleeps_{0};
  // Changed only under the lock; read without it to test cheaply whether waiting is needed.
  std::atomic<int> resCount_{0};
  mutable std::mutex resObj_;
  std::condition_variable available_;
};

}  // namespace Orvo
