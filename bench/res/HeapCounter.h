#pragma once
#include <atomic>

namespace orvo::bench::res {

// Heap allocations made through operator new while counting is on (any thread).
inline std::atomic<bool> countHeap{false};
inline std::atomic<long> heapAllocations{0};

}  // namespace orvo::bench::res
