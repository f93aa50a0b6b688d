/*
 * Replaces the global new and delete with malloc and free, adding one to a shared counter per
 * scalar or array request while counting is on.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

void* operator new(size_t size) {
  if (orvo::bench::countAllocations.load(std::memory_order_relaxed)) {
    orvo::bench::allocations.fetch_add(1, std::memory_order_relaxed);
  }
  // malloc(0) may return null, which would read as exhaustion here, so a zero-size request takes
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) {
  // Forwards to the scalar form, so an array counts once.
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
