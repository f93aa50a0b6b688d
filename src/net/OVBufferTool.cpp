#include "net/OVBufferTool.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace Orvo {
namespace {

struct StreamPool {
  std::mutex lock;
  std::vector<std::unique_ptr<OVStreamBuffer>> streams;
};

// Each length keeps its arrays in a vector used as a stack: once a length has been seen its
// storage is reused, so taking and returning arrays never allocates.
struct ArrayPool {
  std::mutex lock;
  std::unordered_map<int, std::vector<OVBytes>> byLength;
};

// The pools are built before main runs, so that every client created later (and joined by its
// destructor at exit, when its threads hand their last arrays back) is destroyed before them.
StreamPool streamPool;
ArrayPool arrayPool;

StreamPool& Streams() {
  return streamPool;
}
ArrayPool& Arrays() {
  return arrayPool;
}

}  // namespace

std::unique_ptr<OVStreamBuffer> OVBufferTool::GetStream() {
  {
    StreamPool& pool = Streams();
    const std::lock_guard guard(pool.lock);
    if (!pool.streams.empty()) {
      std::unique_ptr<OVStreamBuffer> stream = std::move(pool.streams.back());
      pool.streams.pop_back();
      streamCount.fetch_sub(1);
      return stream;
    }
  }
  return std::make_unique<OVStreamBuffer>();
}

void OVBufferTool::RecycleStream(std::unique_ptr<OVStreamBuffer> streamBuffer) {
  if (!streamBuffer) return;
  streamBuffer->Clear();
  StreamPool& pool = Streams();
  const std::lock_guard guard(pool.lock);
  pool.streams.push_back(std::move(streamBuffer));
  streamCount.fetch_add(1);
}

OVBytes OVBufferTool::GetBufferToOverwrite(int bufferSize) {
  if (bufferSize <= 0) throw std::invalid_argument("bufferSize must > 0!");
  {
    ArrayPool& pool = Arrays();
    const std::lock_guard guard(pool.lock);
    const auto found = pool.byLength.find(bufferSize);
    if (found != pool.byLength.end() && !found->second.empty()) {
      OVBytes array = std::move(found->second.back());
      found->second.pop_back();
      bufferCount.fetch_sub(1);
      pooledBytes.fetch_sub(array.size());
      return array;
    }
  }
  return OVBytes(static_cast<size_t>(bufferSize), 0);
}

OVBytes OVBufferTool::GetBuffer(int bufferSize) {
  OVBytes array = GetBufferToOverwrite(bufferSize);
  std::fill(array.begin(), array.end(), uint8_t{0});
  return array;
}

void OVBufferTool::RecycleBuffer(OVBytes&& buffer) {
  if (buffer.empty()) return;
  OVBytes array = std::move(buffer);
  if (bufferCount.load() > BUFFER_POOL_SIZE) return;
  ArrayPool& pool = Arrays();
  const std::lock_guard guard(pool.lock);
  // Under the lock, so concurrent returns cannot take the pool past its byte limit.
  if (pooledBytes.load() + array.size() > poolByteLimit.load()) return;
  pooledBytes.fetch_add(array.size());
  pool.byLength[static_cast<int>(array.size())].push_back(std::move(array));
  bufferCount.fetch_add(1);
}

}  // namespace Orvo
