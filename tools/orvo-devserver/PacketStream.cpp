/*
 * Builds enciphered packets and splits received bytes back into packets. Both directions use a
 * ten-byte big-endian header: token at 0, total length at 2, checksum at 6 and code at 8. Encode
 * works with out_ and Cut with in_, each copied from the settings at construction.
 */
#include "PacketStream.h"

#include "net/OVByteOrder.h"

namespace orvo::devserver {

PacketStream::PacketStream(const WireSettings& settings)
    : settings_(settings), in_(settings.inKeys), out_(settings.outKeys) {}

void PacketStream::Encode(uint16_t code, std::span<const uint8_t> body, std::vector<uint8_t>& out,
                          const Overrides& overrides) {
  const size_t start = out.size();
  out.resize(start + 10 + body.size());
  uint8_t* p = out.data() + start;
  namespace bo = Orvo::ByteOrder;
  bo::StoreBE16(p, overrides.token.value_or(settings_.token));
  // The length counts the header, so a 5-byte body gives 15; an override changes this field but
  // not the bytes appended.
  bo::StoreBE32(p + 2, overrides.length.value_or(static_cast<uint32_t>(10 + body.size())));
  bo::StoreBE16(
      p + 6, Orvo::OVCipher::Checksum(settings_.checksumStart, settings_.checksumMask, code, body));
  bo::StoreBE16(p + 8, code);
  if (!body.empty()) std::copy(body.begin(), body.end(), p + 10);
  Orvo::OVCipher::Encode(out_, p, 10 + body.size());
}

void PacketStream::Cut(std::vector<uint8_t>& in, size_t& offset,
                       const std::function<void(uint16_t, std::span<const uint8_t>)>& onPacket) {
  while (in.size() - offset >= 10) {
    uint16_t token = 0;
    uint32_t length = 0;
    Orvo::OVCipher::PeekHeader(in_, in.data() + offset, token, length);
    if (token != settings_.token) {
      throw std::runtime_error("wrong head token " + std::to_string(token) + " (expected " +
                               std::to_string(settings_.token) + ")");
    }
    // The lower bound also keeps length - 10 below from wrapping around.
    if (length < 10 || length > settings_.maxPacket) {
      throw std::runtime_error("packet length " + std::to_string(length) + " outside 10.." +
                               std::to_string(settings_.maxPacket));
    }
    if (in.size() - offset < length) return;
    uint8_t* p = in.data() + offset;
    Orvo::OVCipher::Decode(in_, p, length);
    // Advancing before the callback means that a throwing callback leaves the offset past a packet
    // already deciphered in place.
    offset += length;
    onPacket(Orvo::ByteOrder::LoadBE16(p + 8), std::span<const uint8_t>(p + 10, length - 10));
  }
}

}  // namespace orvo::devserver
