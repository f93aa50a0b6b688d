#pragma once
#include <atomic>
#include <cstddef>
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
  // The byte-array pool keeps at most this many arrays (give or take one, see RecycleBuffer),
  // and at most PoolByteLimit() bytes in all: with packets of up to 16 MiB, a count alone could
  // pin gigabytes for the life of the process.
  static constexpr int BUFFER_POOL_SIZE = 500;
  static constexpr size_t kDefaultPoolByteLimit = size_t{32} << 20;
  static void SetPoolByteLimit(size_t bytes) { poolByteLimit.store(bytes); }
  static size_t PoolByteLimit() { return poolByteLimit.load(); }

  // A pooled stream buffer (Pos and Used 0, its array as it was left), or a new 64-byte one.
  static std::unique_ptr<OVStreamBuffer> GetStream();
  // Resets Pos and Used and pools the buffer; a null buffer is ignored. No limit.
  static void RecycleStream(std::unique_ptr<OVStreamBuffer> streamBuffer);

  // A zeroed array of exactly `bufferSize` bytes, from the pool when one of that length is
  // there. Throws std::invalid_argument("bufferSize must > 0!") for sizes of 0 or less.
  static OVBytes GetBuffer(int bufferSize);
  // The same without the zeroing, for a caller that writes every byte before anything reads.
  static OVBytes GetBufferToOverwrite(int bufferSize);
  // Pools the array as it is (it is zeroed when taken by GetBuffer, so no reader sees old
  // bytes). Empty arrays are ignored; when more than BUFFER_POOL_SIZE arrays are pooled (the
  // count is read before the lock is taken, so the pool may hold one more, or a few more under
  // concurrent recycling), or the array would take the pool past PoolByteLimit(), it is dropped.
  static void RecycleBuffer(OVBytes&& buffer);

  // Numbers of pooled stream buffers and arrays, and the bytes of the pooled arrays.
  static int StreamCount() { return streamCount.load(); }
  static int BufferCount() { return bufferCount.load(); }
  static size_t PooledBytes() { return pooledBytes.load(); }

 private:
  static inline std::atomic<int> streamCount{0};
  static inline std::atomic<int> bufferCount{0};
  static inline std::atomic<size_t> pooledBytes{0};
  static inline std::atomic<size_t> poolByteLimit{kDefaultPoolByteLimit};
};

}  // namespace Orvo
