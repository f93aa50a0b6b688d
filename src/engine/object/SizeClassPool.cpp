/*
 * Serves small blocks from 64 KiB chunks, one set of chunks per 16-byte size step, and passes
 * other sizes to the global allocator. A block has one index across all chunks of its class, which
 * Allocate turns into an address and Deallocate works out again from the address. Both derive the
 * class from the size, so the two calls must be given the same one.
 */
#include "engine/object/SizeClassPool.h"

#include <cstdint>
#include <new>

namespace engine {
namespace {

constexpr std::align_val_t kChunkAlignment{SizeClassPool::kChunkBytes};

}  // namespace

SizeClassPool::~SizeClassPool() {
  for (SizeClass& sizeClass : classes_) {
    for (std::byte* chunk : sizeClass.chunks)
      ::operator delete(chunk, kChunkAlignment);
  }
}

size_t SizeClassPool::ReservedBytes() const {
  size_t chunks = 0;
  for (const SizeClass& sizeClass : classes_)
    chunks += sizeClass.chunks.size();
  return chunks * kChunkBytes;
}

void* SizeClassPool::Allocate(size_t size) {
  if (!kPooling || size == 0 || size > kMaxPooledSize) return ::operator new(size);
  const size_t index = (size - 1) / kAlignment;
  SizeClass& sizeClass = classes_[index];
  const size_t perChunk = BlocksPerChunk(index);
  size_t block = sizeClass.free.TakeLowest();
  if (block == FreeBitmap::kNone) {
    auto* chunk = static_cast<std::byte*>(::operator new(kChunkBytes, kChunkAlignment));
    ::new (chunk) ChunkHeader{sizeClass.chunks.size()};
    try {
      sizeClass.chunks.push_back(chunk);
      sizeClass.free.Grow(perChunk, true);
    } catch (...) {
      // Grow may fail after push_back succeeded, so the chunk leaves the list before its memory is
      // freed; otherwise the destructor would free it again.
      if (!sizeClass.chunks.empty() && sizeClass.chunks.back() == chunk)
        sizeClass.chunks.pop_back();
      ::operator delete(chunk, kChunkAlignment);
      throw;
    }
    block = sizeClass.free.TakeLowest();
  }
  // A 40-byte request has index 2 and 48-byte blocks, 1365 to a chunk, so block 1367 is block 2 of
  // the second chunk, at offset 16 + 96 = 112.
  return sizeClass.chunks[block / perChunk] + kHeaderBytes + (block % perChunk) * BlockSize(index);
}

void SizeClassPool::Deallocate(void* memory, size_t size) noexcept {
  if (memory == nullptr) return;
  if (!kPooling || size == 0 || size > kMaxPooledSize) {
    ::operator delete(memory);
    return;
  }
  const size_t index = (size - 1) / kAlignment;
  const auto address = reinterpret_cast<uintptr_t>(memory);
  auto* chunk = reinterpret_cast<std::byte*>(address & ~uintptr_t{kChunkBytes - 1});
  const size_t inClass = reinterpret_cast<const ChunkHeader*>(chunk)->indexInClass;
  const auto offset = static_cast<size_t>(static_cast<std::byte*>(memory) - chunk) - kHeaderBytes;
  classes_[index].free.Release(inClass * BlocksPerChunk(index) + offset / BlockSize(index));
}

}  // namespace engine
