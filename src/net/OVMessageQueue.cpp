/*
 * Moves byte arrays from producers to a consumer under one mutex, and mirrors the list's length in
 * an atomic so that emptiness can be tested without the lock.
 */
#include "net/OVMessageQueue.h"

#include <iterator>

#include "net/OVBufferTool.h"

namespace Orvo {

OVMessageQueue::OVMessageQueue(bool isRecycled, int capacity) : isRecycled_(isRecycled) {
  // A negative capacity would turn into a huge size_t, so it counts as 0.
  messageList_.reserve(static_cast<size_t>(capacity > 0 ? capacity : 0));
}

void OVMessageQueue::Add(OVBytes o) {
  const std::lock_guard lock(mutex_);
  messageList_.push_back(std::move(o));
  count_.store(messageList_.size(), std::memory_order_release);
}

void OVMessageQueue::Get(std::vector<OVBytes>& bytesList) {
  const std::lock_guard lock(mutex_);
  bytesList.insert(bytesList.end(), std::make_move_iterator(messageList_.begin()),
                   std::make_move_iterator(messageList_.end()));
  // Moving out leaves the emptied arrays as elements, so they still have to be removed.
  messageList_.clear();
  count_.store(0, std::memory_order_release);
}

void OVMessageQueue::Dispose() {
  Dispose(isRecycled_);
}

void OVMessageQueue::Dispose(bool isRecycled) {
  if (!isRecycled) return;
  const std::lock_guard lock(mutex_);
  for (OVBytes& array : messageList_)
    OVBufferTool::RecycleBuffer(std::move(array));
  messageList_.clear();
  count_.store(0, std::memory_order_release);
}

}  // namespace Orvo
