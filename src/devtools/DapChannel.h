#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace orvo::devtools {

// The debugger's connection: a listening socket on 127.0.0.1 only, one client at a time, and the
// protocol's framing ("Content-Length: N\r\n\r\n" then N bytes of JSON). A reader thread accepts
// the client and queues each message it receives; the main thread takes them (Poll, Wait) and
// sends (Send). When the client goes, the queue gets kDisconnected and the next client may come.
class DapChannel {
 public:
  static constexpr const char* kDisconnected = "{\"type\":\"orvo.disconnected\"}";
  // Framed messages larger than this end the connection (a confused or hostile peer).
  static constexpr size_t kMaxMessage = 16 << 20;

  // Listens on 127.0.0.1:port (0: a free port). Throws std::system_error when it cannot.
  explicit DapChannel(int port);
  ~DapChannel();
  DapChannel(const DapChannel&) = delete;
  DapChannel& operator=(const DapChannel&) = delete;

  // Takes every whole frame out of `pending` (bytes as received) and hands each message to
  // `deliver`; an incomplete frame stays. False when the framing is broken (a missing or bad
  // Content-Length, a header section or a message too large).
  static bool TakeFrames(std::string& pending, const std::function<void(std::string)>& deliver);

  int Port() const { return port_; }
  bool Connected() const;

  // The next received message, if one is queued.
  std::optional<std::string> Poll();
  // Waits up to `timeout` for the next message.
  std::optional<std::string> Wait(std::chrono::milliseconds timeout);
  // Sends one message to the client, if there is one. Main thread.
  void Send(const std::string& json);

 private:
  void ReadLoop();
  bool ReadClient(std::string& pending);
  void Push(std::string message);
  void CloseClient();

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::string> queue_;
  int client_ = -1;  // written by the reader under mutex_; Send reads it under mutex_
  bool stop_ = false;
  std::mutex sendMutex_;
  std::thread reader_;
};

}  // namespace orvo::devtools
