#pragma once
#include <atomic>
#include <cstdint>

namespace orvo::bench {

// Heap allocations made through operator new in this process while counting is on (any
// thread). The replacement operators live in AllocationCounter.cpp, in the object library
// orvo_bench_allocations that only the families counting allocations link.
inline std::atomic<bool> countAllocations{false};
inline std::atomic<uint64_t> allocations{0};

}  // namespace orvo::bench
