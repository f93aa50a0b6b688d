/*
 * Forwards static script calls to one process-wide TCP client, to the HTTP client and to the
 * packet codec's static settings. Those settings belong to the codec, not to a connection, so
 * changing one affects whatever uses the codec from then on. The scene object's part is to drive
 * the client: Update ticks it, and OnDestroy disposes of the connection without destroying the
 * client object.
 */
#include "net/NetworkManager.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/ConfigManager.h"
#include "net/OVBufferTool.h"
#include "net/OVEncoderDecoder.h"

namespace Orvo {

// Reading Instance() can create the manager, so the lambda answers null when there is no current
// player.
OVTcpClient& NetworkManager::TcpClient() {
  // A function-level object, made after the buffer pools exist: at exit it is destroyed (and
  // its threads joined) before them.
  static OVTcpClient client(
      []() -> engine::Behaviour* { return engine::Player::Current() ? Instance() : nullptr; });
  return client;
}

void NetworkManager::Connect(std::string ip, int port, OVTcpClient::CodeCallback connectCallback,
                             OVTcpClient::RecvCallback recvCallback,
                             OVTcpClient::CodeCallback closeCallback) {
  TcpClient().Connect(std::move(ip), port, std::move(connectCallback), std::move(recvCallback),
                      std::move(closeCallback));
}

// A code outside 16 bits is cut down, not refused: 65537 is sent as 1.
void NetworkManager::Send(int code, std::span<const uint8_t> data) {
  TcpClient().Send(static_cast<uint16_t>(code & 0xFFFF), data);
}

void NetworkManager::Close() {
  TcpClient().Close();
}

void NetworkManager::SetHeadToken(uint16_t headToken) {
  OVEncoderDecoder::headToken.store(headToken);
}

void NetworkManager::SetEncodeKeys(int u1, int u2, int u3, int u4, int u5, int u6, int u7, int u8) {
  const std::array<int, 8> keys{u1, u2, u3, u4, u5, u6, u7, u8};
  OVEncoderDecoder::SetEncodeKeys(keys);
}

void NetworkManager::SetDecodeKeys(int u1, int u2, int u3, int u4, int u5, int u6, int u7, int u8) {
  const std::array<int, 8> keys{u1, u2, u3, u4, u5, u6, u7, u8};
  OVEncoderDecoder::SetDecodeKeys(keys);
}

void NetworkManager::SetChecksum(int start, int mask) {
  OVEncoderDecoder::SetChecksum(static_cast<uint16_t>(start & 0xFFFF),
                                static_cast<uint16_t>(mask & 0xFFFF));
}

// Sizes below 10, negative ones included, are raised to 10, while sizes above the limit throw and
// leave the setting as it was. The check comes before the narrowing cast, which would turn
// 4294967396 into 100.
void NetworkManager::SetMaxPacketSize(int64_t size) {
  if (size > int64_t{OVEncoderDecoder::kMaxPacketSizeLimit}) {
    throw std::invalid_argument("SetMaxPacketSize: " + std::to_string(size) +
                                " bytes is above the limit of " +
                                std::to_string(OVEncoderDecoder::kMaxPacketSizeLimit));
  }
  OVEncoderDecoder::SetMaxPacketSize(static_cast<uint32_t>(std::max<int64_t>(size, 10)));
}

int NetworkManager::GetServerMode() {
  return ConfigManager::ServerMode();
}

// Like every use of TcpClient(), this creates the client if nothing has used it before.
void NetworkManager::Dispose() {
  TcpClient().Dispose();
}

// Ticks have to go on after Dispose for the close event to be delivered.
void NetworkManager::Update() {
  TcpClient().Tick();
}

void NetworkManager::OnDestroy() {
  TcpClient().Dispose();
}

// The HTTP calls do not go through TcpClient(). Their strings and callback are taken by value and
// moved on, which saves a second copy.
void NetworkManager::HttpGet(std::string url, OVHttpClient::HttpCallback callback, int timeOut) {
  OVHttpClient::HttpGet(std::move(url), std::move(callback), timeOut);
}

void NetworkManager::HttpPost(std::string url, std::string postData,
                              OVHttpClient::HttpCallback callback, int timeOut) {
  OVHttpClient::HttpPost(std::move(url), std::move(postData), std::move(callback), timeOut);
}

void NetworkManager::HttpPost2(std::string url, std::string postData,
                               OVHttpClient::HttpCallback callback, int timeOut) {
  OVHttpClient::HttpPost2(std::move(url), std::move(postData), std::move(callback), timeOut);
}

}  // namespace Orvo
