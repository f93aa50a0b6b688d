#pragma once
#include <string_view>

namespace Orvo {

// Character counts of UTF-8 text.
class OVString {
 public:
  // Characters counted by their lead bytes (0x00-0x7F one byte, 0xC0-0xDF two, 0xE0-0xEF three,
  // 0xF0-0xF6 four); a character outside the basic plane counts 1. Any other byte (a stray
  // continuation byte) counts as a character of one byte, and a sequence cut short by the end
  // of the text counts 1.
  static int GetStrLen(std::string_view str);
};

}  // namespace Orvo
