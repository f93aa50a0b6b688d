#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

#include "net/OVBytes.h"
#include "net/OVCipher.h"

namespace Orvo {

// The wire format's process-wide state: the head token every packet starts with and the key
// states of the two directions (OVCipher), kept across connections. A packet is a 10-byte
// header (head, length of the whole packet, checksum, code; all big-endian) and its body, sent
// enciphered as a whole.
//
// Threads: the encode state and the checksum settings are used on the main thread; the decode
// state is shared by the receive thread and the main thread under DecodeLock(), which the
// receive thread holds from a packet's header peek to the end of its Decode, so that new
// decode keys take effect at a packet boundary.
class OVEncoderDecoder {
 public:
  // Defaults of the checksum's starting value and mask; they must equal the server's.
  static constexpr uint16_t kDefaultChecksumStart = 0x0000;
  static constexpr uint16_t kDefaultChecksumMask = 0xFFFF;
  // Default of the largest packet the client accepts (16 MiB).
  static constexpr uint32_t kDefaultMaxPacketSize = 16u * 1024u * 1024u;

  static inline std::atomic<uint16_t> headToken{0};

  // Copies the low 8 bits of each of the eight values into the key state. Throws
  // std::invalid_argument when fewer than eight values are given.
  static void SetEncodeKeys(std::span<const int> keys);
  static void SetDecodeKeys(std::span<const int> keys);

  // Enciphers the whole array in place as one packet with the encode state, which advances.
  static void Encode(std::span<uint8_t> data);
  // Deciphers data[offset .. offset+length) in place with the decode state, which advances.
  // A length of 7 or less is logged as an error and nothing changes. Throws std::out_of_range
  // when the range leaves the array. The caller holds DecodeLock().
  static void Decode(std::span<uint8_t> data, int offset, int length);
  // The head and length of the enciphered packet at `offset`, the decode state unchanged.
  // Throws std::out_of_range when fewer than six bytes follow `offset`.
  static void GetTokenAndLen(std::span<const uint8_t> data, int offset, uint16_t& token,
                             uint32_t& length);
  // The checksum of a body under the current settings.
  static uint16_t CalcChecksum(uint16_t code, std::span<const uint8_t> data);

  // While NetworkManager's PrintBytes switch is on: logs `msg` followed by each byte of
  // data[offset .. offset+length) as two lower-case hex digits and a space. A length of 0
  // means the whole array.
  static void printBytes(std::string_view msg, std::span<const uint8_t> data, int offset = 0,
                         int length = 0);

  static std::mutex& DecodeLock() { return decodeLock_; }

  // Settings shared with the server: the checksum's starting value and mask.
  static void SetChecksum(uint16_t start, uint16_t mask);
  static uint16_t ChecksumStart() { return checksumStart_.load(); }
  static uint16_t ChecksumMask() { return checksumMask_.load(); }
  // The largest peeked packet length the receive side accepts (a larger one is a protocol
  // error). Values below 10 are raised to 10; values above kMaxPacketSizeLimit (where the
  // receive buffer's int arithmetic would no longer hold a packet with its growth step) throw
  // std::invalid_argument and change nothing.
  static constexpr uint32_t kMaxPacketSizeLimit = 1u << 30;
  static void SetMaxPacketSize(uint32_t size);
  static uint32_t MaxPacketSize() { return maxPacketSize_.load(); }

  // Copies of the key states (tests and diagnostics; never logged).
  static OVKeyState EncodeKeys() { return encodeKeys_; }
  static OVKeyState DecodeKeys();

 private:
  static inline OVKeyState encodeKeys_{};
  static inline OVKeyState decodeKeys_{};
  static inline std::mutex decodeLock_;
  static inline std::atomic<uint16_t> checksumStart_{kDefaultChecksumStart};
  static inline std::atomic<uint16_t> checksumMask_{kDefaultChecksumMask};
  static inline std::atomic<uint32_t> maxPacketSize_{kDefaultMaxPacketSize};
};

}  // namespace Orvo
