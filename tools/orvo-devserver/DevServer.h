#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PacketStream.h"
#include "Peer.h"
#include "ReplyScript.h"

namespace orvo::devserver {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port (Port() tells which)
  WireSettings wire;
  // Scripted replies; an empty script echoes every packet.
  ReplyScript script;
  // The key streams carry on from one connection to the next, as the client keeps its key
  // states across reconnects; otherwise every connection starts from the configured keys.
  bool sharedKeys = false;
  // Writes one line per connection and per protocol error to standard error.
  bool verbose = false;
};

// A local game server speaking the client's packet format: one thread, poll over the listening
// socket and every connection. Echoes packets or follows a reply script.
class DevServer {
 public:
  explicit DevServer(ServerSettings settings);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds and listens. Throws std::runtime_error naming the address on failure.
  void Listen();
  int Port() const { return port_; }
  // Serves on the calling thread until Stop.
  void Run();
  // Listen (if needed) and Run on a thread of its own; the destructor stops and joins it.
  void Start();
  // Any thread.
  void Stop();

  uint64_t PacketsReceived() const { return packets_.load(); }
  uint64_t ConnectionsAccepted() const { return accepted_.load(); }

 private:
  struct Pending {
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point due;
    bool closeAfter = false;
  };
  struct Connection : Peer {
    std::deque<Pending> later;
    bool closing = false;  // close once `out` is written
    bool dead = false;
  };

  void Accept();
  void ReadFrom(Connection& c);
  void WriteTo(Connection& c);
  void Perform(Connection& c, const std::vector<ReplyAction>& actions, uint16_t code,
               std::span<const uint8_t> body);
  void MoveDue(Connection& c, std::chrono::steady_clock::time_point now);
  int PollTimeout(std::chrono::steady_clock::time_point now) const;
  void Drop(Connection& c, const std::string& why);

  ServerSettings settings_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::unique_ptr<PacketStream> sharedStream_;
  std::atomic<uint64_t> packets_{0};
  std::atomic<uint64_t> accepted_{0};
};

}  // namespace orvo::devserver
