#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "net/OVCipher.h"

namespace orvo::devserver {

// The settings both ends of a connection must agree on.
struct WireSettings {
  uint16_t token = 0;
  Orvo::OVKeyState inKeys{};   // deciphers what the peer sends
  Orvo::OVKeyState outKeys{};  // enciphers what this end sends
  uint16_t checksumStart = 0x0000;
  uint16_t checksumMask = 0xFFFF;
  uint32_t maxPacket = 16u * 1024u * 1024u;
};

// The packet format over one connection, with that connection's own key states: packets are
// built and enciphered into an output buffer, and cut and deciphered from an input buffer.
class PacketStream {
 public:
  explicit PacketStream(const WireSettings& settings);

  // Header fields to replace when playing a faulty peer.
  struct Overrides {
    std::optional<uint16_t> token;
    std::optional<uint32_t> length;
  };
  // Appends one enciphered packet to `out`.
  void Encode(uint16_t code, std::span<const uint8_t> body, std::vector<uint8_t>& out,
              const Overrides& overrides = {});

  // Cuts every whole packet from in[offset..) and calls `onPacket(code, body)` for each; the
  // offset advances past them. Throws std::runtime_error for a wrong token or a length outside
  // 10..maxPacket.
  void Cut(std::vector<uint8_t>& in, size_t& offset,
           const std::function<void(uint16_t, std::span<const uint8_t>)>& onPacket);

  Orvo::OVKeyState& InKeys() { return in_; }
  Orvo::OVKeyState& OutKeys() { return out_; }

 private:
  WireSettings settings_;
  Orvo::OVKeyState in_;
  Orvo::OVKeyState out_;
};

}  // namespace orvo::devserver
