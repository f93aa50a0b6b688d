/*
 * Applies OVCipher to the process-wide key states and adds range checks, optional hex dumps and
 * limits on the settings. On receive, GetTokenAndLen peeks with the keys the previous packet left
 * behind and Decode then advances them, so each packet has to be decoded once and in arrival
 * order. Neither of the two takes decodeLock_, while SetDecodeKeys and DecodeKeys do; the mutex is
 * not recursive, so a thread already holding it must not call those.
 */
#include "net/OVEncoderDecoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/Logger.h"
#include "net/NetworkManager.h"

namespace Orvo {
namespace {

OVKeyState ToKeyState(std::span<const int> keys) {
  // Values after the eighth are ignored. Only the low byte of each counts, so -1 becomes 255 and
  // 256 becomes 0.
  if (keys.size() < 8) {
    throw std::invalid_argument("a key state needs 8 values, got " + std::to_string(keys.size()));
  }
  OVKeyState state{};
  for (size_t i = 0; i < 8; ++i)
    state[i] = static_cast<uint8_t>(keys[i] & 0xFF);
  return state;
}

void CheckRange(size_t size, int offset, int length) {
  // The sign tests come first because a negative int cast to size_t would turn into a huge value.
  // For 10 bytes, offset 4 with length 6 just fits and length 7 throws.
  if (offset < 0 || length < 0 ||
      static_cast<size_t>(offset) + static_cast<size_t>(length) > size) {
    throw std::out_of_range("packet range " + std::to_string(offset) + "+" +
                            std::to_string(length) + " lies outside its " + std::to_string(size) +
                            "-byte array");
  }
}

}  // namespace

void OVEncoderDecoder::SetEncodeKeys(std::span<const int> keys) {
  encodeKeys_ = ToKeyState(keys);
}

void OVEncoderDecoder::SetDecodeKeys(std::span<const int> keys) {
  // Converted before the lock is taken, so too few values throw while the old keys are still in
  // place.
  const OVKeyState state = ToKeyState(keys);
  const std::lock_guard lock(decodeLock_);
  decodeKeys_ = state;
}

OVKeyState OVEncoderDecoder::DecodeKeys() {
  const std::lock_guard lock(decodeLock_);
  return decodeKeys_;
}

void OVEncoderDecoder::Encode(std::span<uint8_t> data) {
  printBytes("Send Bef:", data);
  OVCipher::Encode(encodeKeys_, data.data(), data.size());
  printBytes("Send Aft:", data);
}

void OVEncoderDecoder::Decode(std::span<uint8_t> data, int offset, int length) {
  // Tested ahead of the range, so a short length returns without throwing even when the offset is
  // outside the array.
  if (length <= 7) {
    Logger::LogError("Decode data lenght < 8 -->", length);
    return;
  }
  CheckRange(data.size(), offset, length);
  printBytes("Recv Bef:", data, offset, length);
  OVCipher::Decode(decodeKeys_, data.data() + offset, static_cast<size_t>(length));
  printBytes("Recv Aft:", data, offset, length);
}

void OVEncoderDecoder::GetTokenAndLen(std::span<const uint8_t> data, int offset, uint16_t& token,
                                      uint32_t& length) {
  CheckRange(data.size(), offset, 6);
  OVCipher::PeekHeader(decodeKeys_, data.data() + offset, token, length);
}

uint16_t OVEncoderDecoder::CalcChecksum(uint16_t code, std::span<const uint8_t> data) {
  return OVCipher::Checksum(checksumStart_.load(), checksumMask_.load(), code, data);
}

void OVEncoderDecoder::printBytes(std::string_view msg, std::span<const uint8_t> data, int offset,
                                  int length) {
  if (!NetworkManager::PrintBytes()) return;
  // Zero stands for everything from offset to the end: 20 bytes with offset 5 give 15.
  if (length == 0) length = static_cast<int>(data.size()) - offset;
  CheckRange(data.size(), offset, length);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line(msg);
  // Each byte takes three characters, for example 0x4F becomes "4f" and a space.
  line.reserve(msg.size() + static_cast<size_t>(length) * 3);
  for (int i = offset; i < offset + length; ++i) {
    line.push_back(kHex[data[static_cast<size_t>(i)] >> 4]);
    line.push_back(kHex[data[static_cast<size_t>(i)] & 0xF]);
    line.push_back(' ');
  }
  Logger::Log(line);
}

void OVEncoderDecoder::SetChecksum(uint16_t start, uint16_t mask) {
  checksumStart_.store(start);
  checksumMask_.store(mask);
}

void OVEncoderDecoder::SetMaxPacketSize(uint32_t size) {
  if (size > kMaxPacketSizeLimit) {
    throw std::invalid_argument("SetMaxPacketSize: " + std::to_string(size) +
                                " bytes is above the limit of " +
                                std::to_string(kMaxPacketSizeLimit));
  }
  // The floor is the 10-byte header, so a setting of 0 still admits a packet with an empty body.
  maxPacketSize_.store(std::max<uint32_t>(size, 10));
}

}  // namespace Orvo
