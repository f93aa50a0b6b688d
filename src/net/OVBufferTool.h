#pragma once
#include <atomic>
#include <memory>

#include "net/OVBytes.h"
#include "net/OVStreamBuffer.h"

namespace Orvo {

// Two process-wide pools: stream buffers, and byte arrays sorted by exact length (a pooled
// array always has exactly the length asked for). Packets travel between the main thread and
// the socket threads in pooled arrays, so that steady traffic allocates nothing. Each pool has
// its own lock and no operation holds both; any thread may call any operation.
class OVBufferTool {
 public:
  // The byte-array pool keeps at most this many arrays (give or take one, see RecycleBuffer).
  static constexpr int BUFFER_POOL_SIZE = 500;

  // A pooled stream buffer (Pos and Used 0, its array as it was left), or a new 64-byte one.
  static std::unique_ptr<OVStreamBuffer> GetStream();
  // Resets Pos and Used and pools the buffer; a null buffer is ignored. No limit.
  static void RecycleStream(std::unique_ptr<OVStreamBuffer> streamBuffer);

  // A zeroed array of exactly `bufferSize` bytes, from the pool when one of that length is
  // there. Throws std::invalid_argument("bufferSize must > 0!") for sizes of 0 or less.
  static OVBytes GetBuffer(int bufferSize);
  // Zeroes the array and pools it. Empty arrays are ignored; when more than BUFFER_POOL_SIZE
  // arrays are pooled the array is dropped (the count is read before the lock is taken, so the
  // pool may hold one more, or a few more under concurrent recycling).
  static void RecycleBuffer(OVBytes&& buffer);

  // Numbers of pooled stream buffers and arrays.
  static int StreamCount() { return streamCount.load(); }
  static int BufferCount() { return bufferCount.load(); }

 private:
  static inline std::atomic<int> streamCount{0};
  static inline std::atomic<int> bufferCount{0};
};

}  // namespace Orvo
