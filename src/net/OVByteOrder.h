/*
 * Builds integers from single bytes and splits them again with shifts, so the result depends
 * neither on the host's byte order nor on the alignment of the pointer. No function checks a
 * length: p must have as many bytes behind it as the width in the name.
 */
#pragma once
#include <cstdint>
#include <cstring>

namespace Orvo::ByteOrder {

// Loads and stores of fixed-width values at unaligned positions. The wire's byte orders are
// chosen per field by the callers; these helpers only spell them out once.

inline uint16_t LoadBE16(const uint8_t* p) {
  return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline uint32_t LoadBE32(const uint8_t* p) {
  // Each byte is widened to an unsigned type first, because a plain uint8_t promotes to int and a
  // shift by 24 could reach its sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline uint64_t LoadBE64(const uint8_t* p) {
  return (uint64_t{LoadBE32(p)} << 32) | LoadBE32(p + 4);
}
inline uint16_t LoadLE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t LoadLE24(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
}
inline uint64_t LoadLE64(const uint8_t* p) {
  uint64_t value = 0;
  // Runs from the highest address down, so p[0] is added last and stays lowest: 02 01 and six zero
  // bytes give 0x0102.
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | p[i];
  return value;
}

inline void StoreBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline void StoreBE64(uint8_t* p, uint64_t v) {
  StoreBE32(p, static_cast<uint32_t>(v >> 32));
  StoreBE32(p + 4, static_cast<uint32_t>(v));
}
inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace Orvo::ByteOrder
