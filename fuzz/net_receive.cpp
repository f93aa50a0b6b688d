// The receive path of the game-server connection: bytes as a server sends them, in receives of
// varying sizes, through the cutting and deciphering of packets to their delivery.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "net/OVCipher.h"
#include "net/OVEncoderDecoder.h"
#include "net/OVLoopBuffer.h"
#include "net/OVSocket.h"
#include "net/OVSocketConst.h"
#include "net/OVTcpClient.h"

namespace {

constexpr uint16_t kToken = 0x4F56;
constexpr int kKeys[8] = {2, 7, 1, 8, 2, 8, 1, 8};

Orvo::OVKeyState KeyState() {
  Orvo::OVKeyState k{};
  for (size_t i = 0; i < 8; ++i)
    k[i] = static_cast<uint8_t>(kKeys[i]);
  return k;
}

// What a well-behaved server sends: packets enciphered as one stream.
std::string Stream(const std::vector<std::pair<uint16_t, std::string>>& packets,
                   uint16_t token = kToken) {
  Orvo::OVKeyState k = KeyState();
  std::string out;
  for (const auto& [code, body] : packets) {
    std::vector<uint8_t> p(10 + body.size());
    const uint32_t length = static_cast<uint32_t>(p.size());
    p[0] = static_cast<uint8_t>(token >> 8);
    p[1] = static_cast<uint8_t>(token);
    for (int i = 0; i < 4; ++i)
      p[2 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (24 - 8 * i));
    p[8] = static_cast<uint8_t>(code >> 8);
    p[9] = static_cast<uint8_t>(code);
    std::copy(body.begin(), body.end(), p.begin() + 10);
    Orvo::OVCipher::Encode(k, p.data(), p.size());
    out.append(p.begin(), p.end());
  }
  return out;
}

Orvo::OVTcpClient& Client() {
  static Orvo::OVTcpClient client([] { return nullptr; });
  static bool ready = false;
  if (!ready) {
    // No routine host: the attempt fails at once, but the callbacks are in place.
    client.Connect(
        "", 0, [](int) {},
        [](int code, std::span<const uint8_t> body) {
          volatile size_t sink = body.size() + static_cast<size_t>(code);
          (void)sink;
        },
        [](int) {});
    ready = true;
  }
  return client;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The first byte of an input sets the size of each receive; the rest is the socket stream.
  const std::string big(70000, 'b');
  orvo::fuzz::WriteSeeds(argc, argv,
                         {
                             std::string(1, '\x07') + Stream({{1, "hello"}, {2, ""}, {3, "x"}}),
                             std::string(1, '\x01') + Stream({{9, "split at every byte"}}),
                             std::string(1, '\xff') + Stream({{4, big}, {5, "after"}}),
                             std::string(1, '\x20') + Stream({{1, "wrong"}}, 0x1111),
                             std::string(1, '\x10') + Stream({{1, "ok"}}) + std::string(12, '\0'),
                         });
  Orvo::OVEncoderDecoder::SetMaxPacketSize(1u << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Orvo::OVEncoderDecoder::headToken = kToken;
  Orvo::OVEncoderDecoder::SetDecodeKeys(kKeys);
  Orvo::OVTcpClient& client = Client();
  // One buffer for every input, emptied first, as the receive thread keeps one per connection.
  static Orvo::OVLoopBuffer loop(Orvo::OVSocketConst::maxRecvBufferSize);
  loop.ReadMove(loop.ReadableSize());
  loop.MakeSpace(0);
  const size_t chunk = data[0] == 0 ? 1 : data[0];
  // As the receive thread does each pass: room, bytes in, packets out; a protocol error keeps
  // only the bad header.
  for (size_t at = 1; at < size; at += chunk) {
    const size_t n = std::min(chunk, size - at);
    loop.EnsureWritableBytes(static_cast<int>(n));
    std::copy(data + at, data + at + n, loop.Buf().begin() + loop.WriteIndex());
    loop.WriteMove(static_cast<int>(n));
    try {
      client.DoReceive(loop);
    } catch (const Orvo::OVProtocolError&) {
      loop.Truncate(10);
    }
  }
  client.Tick();
  return 0;
}
