// Orvo classes of the networking subsystem: the network manager's script operations.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bindings/BindingList.h"
#include "lua/Callback.h"
#include "lua/Class.h"
#include "net/NetworkManager.h"

namespace orvo::bindings {
namespace {

using Orvo::NetworkManager;

// The body of a received packet reaches the script as a Lua string made straight from the
// packet array.
void Connect(std::string ip, int port, Callback<int> connectCallback,
             Callback<int, std::span<const uint8_t>> recvCallback, Callback<int> closeCallback) {
  NetworkManager::Connect(
      std::move(ip), port,
      [callback = std::move(connectCallback)](int code) {
        if (callback) callback(code);
      },
      [callback = std::move(recvCallback)](int code, std::span<const uint8_t> body) {
        if (callback) callback(code, body);
      },
      [callback = std::move(closeCallback)](int code) {
        if (callback) callback(code);
      });
}

// Bytes arrive as a Lua string and are packed from it without an intermediate copy.
void Send(int64_t code, std::string_view data) {
  NetworkManager::Send(static_cast<int>(code & 0xFFFF),
                       std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
}

void SetHeadToken(int64_t token) {
  NetworkManager::SetHeadToken(static_cast<uint16_t>(token));
}

bool PrintBytes() {
  return NetworkManager::PrintBytes();
}

void SetMaxPacketSize(int64_t size) {
  NetworkManager::SetMaxPacketSize(size);
}

}  // namespace

void BindNet(lua::LuaState& state) {
  lua::Class<NetworkManager>(state, "Orvo.NetworkManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&NetworkManager::Instance>("Instance")
      .Static<&Connect>("Connect")
      .Static<&Send>("Send")
      .Static<&NetworkManager::Close>("Close")
      .Static<&SetHeadToken>("SetHeadToken")
      .Static<&NetworkManager::SetEncodeKeys>("SetEncodeKeys")
      .Static<&NetworkManager::SetDecodeKeys>("SetDecodeKeys")
      .Static<&NetworkManager::SetPrintBytes>("SetPrintBytes")
      .Static<&PrintBytes>("PrintBytes")
      .Static<&NetworkManager::GetServerMode>("GetServerMode")
      .Static<&NetworkManager::SetChecksum>("SetChecksum")
      .Static<&SetMaxPacketSize>("SetMaxPacketSize")
      .Method<&NetworkManager::Dispose>("Dispose");
}

}  // namespace orvo::bindings
