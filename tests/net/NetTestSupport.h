#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DevServer.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "net/OVEncoderDecoder.h"
#include "net/OVTcpClient.h"
#include "support/TestPlayer.h"

namespace orvo::nettest {

// The codec settings both ends use in these tests.
inline constexpr uint16_t kToken = 0x4F56;
inline constexpr int kEncodeKeys[8] = {3, 1, 4, 1, 5, 9, 2, 6};
inline constexpr int kDecodeKeys[8] = {2, 7, 1, 8, 2, 8, 1, 8};

// Sets the client's token and keys and answers the matching server settings.
inline devserver::WireSettings ResetCodec() {
  Orvo::OVEncoderDecoder::headToken = kToken;
  Orvo::OVEncoderDecoder::SetEncodeKeys(kEncodeKeys);
  Orvo::OVEncoderDecoder::SetDecodeKeys(kDecodeKeys);
  Orvo::OVEncoderDecoder::SetChecksum(Orvo::OVEncoderDecoder::kDefaultChecksumStart,
                                      Orvo::OVEncoderDecoder::kDefaultChecksumMask);
  Orvo::OVEncoderDecoder::SetMaxPacketSize(Orvo::OVEncoderDecoder::kDefaultMaxPacketSize);
  devserver::WireSettings wire;
  wire.token = kToken;
  for (size_t i = 0; i < 8; ++i) {
    wire.inKeys[i] = static_cast<uint8_t>(kEncodeKeys[i]);
    wire.outKeys[i] = static_cast<uint8_t>(kDecodeKeys[i]);
  }
  return wire;
}

class RoutineHost : public engine::Behaviour {};

// What the callbacks of one client saw, in order.
struct Recorder {
  std::vector<int> connects;
  std::vector<int> closes;
  std::vector<std::pair<int, std::vector<uint8_t>>> packets;
  std::vector<std::string> order;  // "c0", "x50", "p7" (connect, close, packet code)

  Orvo::OVTcpClient::CodeCallback OnConnect() {
    return [this](int code) {
      connects.push_back(code);
      order.push_back("c" + std::to_string(code));
    };
  }
  Orvo::OVTcpClient::CodeCallback OnClose() {
    return [this](int code) {
      closes.push_back(code);
      order.push_back("x" + std::to_string(code));
    };
  }
  Orvo::OVTcpClient::RecvCallback OnPacket() {
    return [this](int code, std::span<const uint8_t> body) {
      packets.emplace_back(code, std::vector<uint8_t>(body.begin(), body.end()));
      order.push_back("p" + std::to_string(code));
    };
  }
};

// A test player, a host behaviour and a client of its own.
class ClientRig {
 public:
  ClientRig()
      : host_(engine::GameObject::Create("NetHost")->AddComponent<RoutineHost>()),
        client_(std::make_unique<Orvo::OVTcpClient>([this] { return host_.Get(); })) {}

  Orvo::OVTcpClient& Client() { return *client_; }
  Recorder& Seen() { return seen_; }
  engine::Player& Player() { return *player_; }
  // Frames without the network tick.
  void Frames(int count) { player_.Frames(count); }

  void Connect(int port, const std::string& host = "127.0.0.1") {
    client_->Connect(host, port, seen_.OnConnect(), seen_.OnPacket(), seen_.OnClose());
  }

  // Runs frames (each followed by a Tick, as the network manager does) until `done` holds or
  // ten seconds of real time have passed; true when it held.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      player_.Frames(1);
      client_->Tick();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }
  bool ConnectAndWait(int port) {
    const size_t before = seen_.connects.size() + seen_.closes.size();
    Connect(port);
    return PumpUntil([&] { return seen_.connects.size() + seen_.closes.size() > before; }) &&
           !seen_.connects.empty() && seen_.connects.back() == 0;
  }

 private:
  test::TestPlayer player_;
  engine::Ref<RoutineHost> host_;
  std::unique_ptr<Orvo::OVTcpClient> client_;
  Recorder seen_;
};

// An in-process orvo-devserver on an ephemeral port of 127.0.0.1.
inline std::unique_ptr<devserver::DevServer> StartServer(const devserver::WireSettings& wire,
                                                         const std::string& script = "",
                                                         bool sharedKeys = false) {
  devserver::ServerSettings settings;
  settings.wire = wire;
  settings.script = devserver::ReplyScript::Parse(script);
  settings.sharedKeys = sharedKeys;
  auto server = std::make_unique<devserver::DevServer>(std::move(settings));
  server->Start();
  return server;
}

inline std::vector<uint8_t> Body(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace orvo::nettest
