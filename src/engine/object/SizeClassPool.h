#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "engine/object/FreeBitmap.h"

namespace engine {

// Memory for many small objects that come and go in bulk (the engine's objects). Sizes are
// rounded up to 16 bytes; each size has its own chunks of 64 KiB and hands out its lowest free
// block first (FreeBitmap.h), so objects made one after another lie one after another, also
// after a frame that freed many in another order. Chunks are kept until the pool goes: it holds
// the peak of what was live. Larger sizes, and every size under AddressSanitizer (so that it
// still sees use after free), go to the global allocator. Not thread-safe.
class SizeClassPool {
 public:
  static constexpr size_t kAlignment = 16;
  static constexpr size_t kMaxPooledSize = 1024;
  static constexpr size_t kChunkBytes = 64 * 1024;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kPooling = false;
#else
  static constexpr bool kPooling = true;
#endif

  SizeClassPool() = default;
  ~SizeClassPool();
  SizeClassPool(const SizeClassPool&) = delete;
  SizeClassPool& operator=(const SizeClassPool&) = delete;

  void* Allocate(size_t size);
  // `size` is the size that was asked of Allocate.
  void Deallocate(void* memory, size_t size) noexcept;

  // Bytes held in chunks (tools and tests).
  size_t ReservedBytes() const;

 private:
  // At the start of each chunk (chunks are aligned to their size, so a block finds it).
  struct ChunkHeader {
    size_t indexInClass;
  };
  static constexpr size_t kHeaderBytes = kAlignment;
  static_assert(sizeof(ChunkHeader) <= kHeaderBytes);
  struct SizeClass {
    std::vector<std::byte*> chunks;
    FreeBitmap free;  // block indices over all its chunks, chunk by chunk
  };
  static constexpr size_t kClasses = kMaxPooledSize / kAlignment;
  static size_t BlockSize(size_t index) {
    return (index + 1) * kAlignment;
  }
  static size_t BlocksPerChunk(size_t index) {
    return (kChunkBytes - kHeaderBytes) / BlockSize(index);
  }

  std::array<SizeClass, kClasses> classes_{};
};

}  // namespace engine
