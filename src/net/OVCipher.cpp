#include "net/OVCipher.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvo {
namespace {

inline uint8_t U8(unsigned value) {
  return static_cast<uint8_t>(value);
}

// One decipher step at position i with lane key k; `prev` is the enciphered byte before it.
inline uint8_t DecodeStep(uint8_t& k, uint8_t prev, uint8_t cur, size_t i) {
  const uint8_t t = U8(U8(prev + k) ^ U8(i));
  k = t;
  return U8(U8(cur - prev) ^ t);
}

#if defined(__SSE2__)
// Deciphers positions [i, end) for i a multiple of 8, 16 bytes at a time, and returns the first
// position left for the scalar tail; `last` carries the enciphered byte before the current
// position in and out. Deciphering has no chain across bytes: each output depends on enciphered
// input only, and each key byte chains once every 8 positions, so the key state is one 8-byte
// vector that advances twice per 16 bytes.
size_t DecodeVector(uint8_t* keys, uint8_t* data, size_t i, size_t end, uint8_t& last) {
  __m128i k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(keys));
  const __m128i ramp = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i step = _mm_set1_epi8(16);
  __m128i pos = _mm_add_epi8(_mm_set1_epi8(static_cast<char>(U8(i))), ramp);
  unsigned prevByte = last;
  for (; i + 16 <= end; i += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i prev =
        _mm_or_si128(_mm_slli_si128(c, 1), _mm_cvtsi32_si128(static_cast<int>(prevByte)));
    const __m128i tLow = _mm_xor_si128(_mm_add_epi8(prev, k), pos);
    const __m128i tHigh =
        _mm_xor_si128(_mm_add_epi8(_mm_srli_si128(prev, 8), tLow), _mm_srli_si128(pos, 8));
    k = _mm_move_epi64(tHigh);
    const __m128i t = _mm_unpacklo_epi64(tLow, tHigh);
    prevByte = static_cast<unsigned>(_mm_extract_epi16(c, 7)) >> 8;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), _mm_xor_si128(_mm_sub_epi8(c, prev), t));
    pos = _mm_add_epi8(pos, step);
  }
  _mm_storel_epi64(reinterpret_cast<__m128i*>(keys), k);
  last = U8(prevByte);
  return i;
}
#endif

}  // namespace

void OVCipher::Encode(OVKeyState& keys, uint8_t* data, size_t length) {
  if (length == 0) return;
  // The chain per byte is c[i-1] -> add -> xor -> add -> c[i]: q = p[i] ^ i and the key update
  // sit beside it. Values are kept in 32-bit registers without masking: sums and xors carry
  // upwards only, so the low byte is always right, and masking would lengthen the chain.
  uint32_t c = static_cast<uint32_t>(data[0] ^ keys[0]);
  data[0] = U8(c);
  auto step = [&c, data](size_t pos, uint32_t& key) {
    const uint32_t q = data[pos] ^ static_cast<uint32_t>(pos);
    const uint32_t t = key + c;
    key = t ^ static_cast<uint32_t>(pos);
    c += q ^ t;
    data[pos] = U8(c);
  };
  uint32_t k[8];
  for (size_t j = 0; j < 8; ++j)
    k[j] = keys[j];
  size_t i = 1;
  for (; i < length && (i & 7) != 0; ++i)
    step(i, k[i & 7]);
  uint32_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6], k7 = k[7];
  for (; i + 8 <= length; i += 8) {
    step(i, k0);
    step(i + 1, k1);
    step(i + 2, k2);
    step(i + 3, k3);
    step(i + 4, k4);
    step(i + 5, k5);
    step(i + 6, k6);
    step(i + 7, k7);
  }
  k[0] = k0, k[1] = k1, k[2] = k2, k[3] = k3, k[4] = k4, k[5] = k5, k[6] = k6, k[7] = k7;
  for (; i < length; ++i)
    step(i, k[i & 7]);
  for (size_t j = 0; j < 8; ++j)
    keys[j] = U8(k[j]);
}

void OVCipher::Decode(OVKeyState& keys, uint8_t* data, size_t length) {
  if (length == 0) return;
  uint8_t* k = keys.data();
  uint8_t prev = data[0];
  data[0] = U8(prev ^ k[0]);
  size_t i = 1;
  for (; i < length && (i & 7) != 0; ++i) {
    const uint8_t cur = data[i];
    data[i] = DecodeStep(k[i & 7], prev, cur, i);
    prev = cur;
  }
#if defined(__SSE2__)
  i = DecodeVector(k, data, i, length, prev);
#endif
  for (; i < length; ++i) {
    const uint8_t cur = data[i];
    data[i] = DecodeStep(k[i & 7], prev, cur, i);
    prev = cur;
  }
}

void OVCipher::PeekHeader(const OVKeyState& keys, const uint8_t* data, uint16_t& token,
                          uint32_t& length) {
  uint8_t p[6];
  p[0] = U8(data[0] ^ keys[0]);
  for (size_t i = 1; i < 6; ++i) {
    p[i] = U8(U8(data[i] - data[i - 1]) ^ U8(data[i - 1] + keys[i]) ^ U8(i));
  }
  token = static_cast<uint16_t>((p[0] << 8) | p[1]);
  length = (uint32_t{p[2]} << 24) | (uint32_t{p[3]} << 16) | (uint32_t{p[4]} << 8) | p[5];
}

uint16_t OVCipher::Checksum(uint16_t start, uint16_t mask, uint16_t code,
                            std::span<const uint8_t> body) {
  uint32_t sum = start;
  for (const uint8_t b : body)
    sum += b;
  sum += static_cast<uint32_t>(code >> 8);
  sum += static_cast<uint32_t>(code & 0xFF);
  return static_cast<uint16_t>(sum & mask);
}

}  // namespace Orvo
