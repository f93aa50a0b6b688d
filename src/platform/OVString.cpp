/*
 * Counts by jumping from lead byte to lead byte, so skipped bytes are not checked: the bytes 61 C3
 * A9 step 1, then 2, giving 2.
 */
#include "platform/OVString.h"

#include <cstdint>

namespace Orvo {

int OVString::GetStrLen(std::string_view str) {
  int count = 0;
  size_t i = 0;
  while (i < str.size()) {
    const auto lead = static_cast<uint8_t>(str[i]);
    size_t width = 1;
    if (lead >= 0xC0 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
    } else if (lead >= 0xF0 && lead <= 0xF6) {
      width = 4;
    }
    i += width;
    ++count;
  }
  return count;
}

}  // namespace Orvo
