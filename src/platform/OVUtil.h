#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace Orvo {

// MD5 digests of files, for comparing downloaded and unpacked files with their expected sums.
class OVUtil {
 public:
  // Two lower-case hexadecimal digits per byte, no separators.
  static std::string FormatMD5(std::span<const uint8_t> data);
  // The MD5 digest of the file's whole content as 32 lower-case digits. On any failure the
  // failure's message is written to the engine console and returned instead of a digest.
  static std::string FileMd5(const std::string& filename);
};

}  // namespace Orvo
