#pragma once
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "net/OVBytes.h"

namespace Orvo {

// A locked list of byte arrays between two threads: one side adds arrays one at a time, the
// other takes all of them at once. Any thread may call any operation; every operation holds the
// queue's lock for its whole duration (Dispose also takes the byte-array pool's lock inside it).
class OVMessageQueue {
 public:
  // `isRecycled`: the queued arrays come from OVBufferTool's pool and go back to it when the
  // queue is discarded. `capacity` is only the initial reserve, not a bound.
  explicit OVMessageQueue(bool isRecycled, int capacity = 10);

  bool IsRecycled() const { return isRecycled_; }

  void Add(OVBytes o);
  // Appends every queued array to `bytesList` in arrival order (behind what it holds) and
  // empties the queue. The queue keeps its storage, so steady use does not allocate.
  void Get(std::vector<OVBytes>& bytesList);
  // True when nothing is queued. A consumer that asks every frame (or in a tight loop) does not
  // take the lock for it, so it never holds up the producer.
  bool Empty() const { return count_.load(std::memory_order_acquire) == 0; }

  // Dispose(IsRecycled()).
  void Dispose();
  // With true: hands every queued array back to the pool and empties the queue. With false:
  // nothing. The queue stays usable.
  void Dispose(bool isRecycled);

 private:
  mutable std::mutex mutex_;
  std::vector<OVBytes> messageList_;
  std::atomic<size_t> count_{0};  // messageList_.size(), changed under the lock
  const bool isRecycled_;
};

}  // namespace Orvo
