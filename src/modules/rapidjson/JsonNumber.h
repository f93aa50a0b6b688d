#pragma once
#include <cstddef>

namespace orvo::modules::json {

// Room for any text FormatNumber writes.
constexpr std::size_t kNumberBufferSize = 40;

// Writes the finite `value` as JSON number text into `out` (kNumberBufferSize bytes) and returns
// its length. Integral values of magnitude below 2^53 are written as integers; every other value
// as the shortest text that reads back to the same double, with ".0" on integral values
// (1e20 -> "100000000000000000000.0", 1e21 -> "1e21", 0.1 -> "0.1").
std::size_t FormatNumber(double value, char* out);

}  // namespace orvo::modules::json
