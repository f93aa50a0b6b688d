#pragma once
#include <cstdint>
#include <vector>

namespace Orvo {

// The framework's byte array: packets, bodies and buffers. Moving one never copies its bytes.
using OVBytes = std::vector<uint8_t>;

}  // namespace Orvo
