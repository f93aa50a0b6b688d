#include "net/OVSemaphore.h"

namespace Orvo {

void OVSemaphore::DecreaseResCount(int count) {
  std::unique_lock lock(resObj_);
  while (resCount_.load() < count) {
    ++sleeps_;
    available_.wait(lock);
  }
  resCount_ -= count;
}

bool OVSemaphore::TryDecreaseResCount(int count) {
  // A thread that polls for work does not take the lock (and so never holds up the thread
  // raising the count) until there is something to take.
  if (resCount_.load(std::memory_order_acquire) < count) return false;
  const std::lock_guard lock(resObj_);
  if (resCount_ < count) return false;
  resCount_ -= count;
  return true;
}

void OVSemaphore::IncreaseResCount(int count) {
  {
    const std::lock_guard lock(resObj_);
    resCount_ += count;
  }
  // Every waiter re-tests the count: one that still finds it short waits again, and a waiter
  // asking for less than another is never left asleep behind it.
  available_.notify_all();
}

int OVSemaphore::ResCount() const {
  return resCount_.load();
}

}  // namespace Orvo
