#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Orvo {

// The rolling cipher of the game-server connection, on a key state the caller owns. Each
// direction of a connection carries one continuous key stream: the key bytes a packet leaves
// behind are the starting state of the next one. OVEncoderDecoder applies it to the client's
// process-wide states; the local game server keeps one pair of states per connection.
//
// All arithmetic is on bytes, modulo 256; i is a byte's position inside its packet.
//   encipher: c[0] = p[0] ^ k[0]; for i >= 1, j = i % 8:
//             k[j] = (k[j] + c[i-1]) ^ (i % 256); c[i] = c[i-1] + (p[i] ^ k[j])
//   decipher: p[0] = c[0] ^ k[0]; for i >= 1, j = i % 8:
//             t = (c[i-1] + k[j]) ^ (i % 256); p[i] = (c[i] - c[i-1]) ^ t; k[j] = t
using OVKeyState = std::array<uint8_t, 8>;

class OVCipher {
 public:
  // Enciphers `data` in place as one packet and advances `keys`.
  static void Encode(OVKeyState& keys, uint8_t* data, size_t length);
  // Deciphers `data` in place as one packet and advances `keys`.
  static void Decode(OVKeyState& keys, uint8_t* data, size_t length);
  // The head and length fields of the enciphered packet at `data` (six bytes are read), as
  // Decode would produce them; `keys` is not changed.
  static void PeekHeader(const OVKeyState& keys, const uint8_t* data, uint16_t& token,
                         uint32_t& length);
  // The packet checksum: `start` plus every body byte plus the code's high and low bytes, in
  // 32-bit arithmetic, ANDed with `mask`.
  static uint16_t Checksum(uint16_t start, uint16_t mask, uint16_t code,
                           std::span<const uint8_t> body);
};

}  // namespace Orvo
