#pragma once
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "net/OVByteOrder.h"
#include "net/OVBytes.h"

namespace Orvo {

// The typed reads shared by OVStreamBuffer and OVLoopBuffer, with the byte order of each width.
// Derived supplies `const uint8_t* TakeBytes(int count)`: the bytes at its cursor, after which
// the cursor has moved by `count`; it throws std::out_of_range when the bytes would lie outside
// its array. The reads do not check how many meaningful bytes remain: callers know the length.
template <class Derived>
class OVTypedReader {
 public:
  // One byte; non-zero is true.
  bool ReadBoolean() { return *Take(1) != 0; }
  uint8_t ReadByte() { return *Take(1); }
  // The byte as a character code 0 to 255.
  char16_t ReadChar() { return static_cast<char16_t>(*Take(1)); }
  // Little-endian, 0 to 65535 (no sign extension).
  int ReadInt16() { return ByteOrder::LoadLE16(Take(2)); }
  // Big-endian.
  uint16_t ReadUInt16() { return ByteOrder::LoadBE16(Take(2)); }
  // Little-endian, 0 to 16777215 (no sign extension).
  int ReadInt24() { return static_cast<int>(ByteOrder::LoadLE24(Take(3))); }
  // Big-endian.
  int32_t ReadInt32() { return static_cast<int32_t>(ByteOrder::LoadBE32(Take(4))); }
  uint32_t ReadUInt32() { return ByteOrder::LoadBE32(Take(4)); }
  int64_t ReadInt64() { return static_cast<int64_t>(ByteOrder::LoadBE64(Take(8))); }
  // Eight bytes each, in the little-endian order the matching writes use. ReadSingle also takes
  // eight bytes: it reads them as a double and narrows the value.
  uint64_t ReadUInt64() { return ByteOrder::LoadLE64(Take(8)); }
  double ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }
  float ReadSingle() { return static_cast<float>(ReadDouble()); }

  // A new array holding the next `count` bytes.
  OVBytes ReadBytes(int count) {
    const uint8_t* p = Take(CheckCount(count));
    return OVBytes(p, p + count);
  }
  // A length byte n, then n bytes of UTF-8.
  std::string ReadString() { return ReadString(ReadByte()); }
  // `len` bytes of UTF-8.
  std::string ReadString(int len) {
    const uint8_t* p = Take(CheckCount(len));
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
  }

 private:
  const uint8_t* Take(int count) { return static_cast<Derived*>(this)->TakeBytes(count); }
  static int CheckCount(int count) {
    if (count < 0) throw std::out_of_range("negative byte count " + std::to_string(count));
    return count;
  }
};

}  // namespace Orvo
