#pragma once
#include <cstdint>
#include <span>

namespace engine {

// CRC-32 (the polynomial of zip and PNG, reflected, 0xEDB88320), as bundle files carry it.
class Crc32 {
 public:
  static uint32_t Of(std::span<const uint8_t> data, uint32_t crc = 0);
};

}  // namespace engine
