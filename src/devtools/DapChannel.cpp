/*
 * Carries framed JSON messages between one local client and the main thread. The reader thread
 * accepts the client, cuts its bytes into messages with TakeFrames and pushes them on a queue that
 * Poll and Wait empty, while Send writes straight to the socket. One mutex guards the queue, the
 * client descriptor and the stop flag; a second one keeps the descriptor open for the length of a
 * send. On destruction the reader is woken and joined before the descriptors are closed.
 */
#include "devtools/DapChannel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <system_error>

namespace orvo::devtools {
namespace {

// Reads errno, so nothing that may change it can run between the failed call and this one.
[[noreturn]] void Fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

// For "Content-Length: 2", a blank line and "{}", the header ends at 17, the body starts at 21 and
// 23 bytes are erased. The loop then tries the next frame, since one read may bring several.
bool DapChannel::TakeFrames(std::string& pending, const std::function<void(std::string)>& deliver) {
  for (;;) {
    const size_t end = pending.find("\r\n\r\n");
    if (end == std::string::npos) return pending.size() < 4096;  // headers stay short
    size_t length = std::string::npos;
    for (size_t at = 0; at < end;) {
      const size_t eol = std::min(pending.find("\r\n", at), end);
      const std::string line = pending.substr(at, eol - at);
      constexpr std::string_view kHeader = "Content-Length:";
      if (line.size() > kHeader.size() &&
          strncasecmp(line.c_str(), kHeader.data(), kHeader.size()) == 0) {
        char* rest = nullptr;
        const unsigned long long n = std::strtoull(line.c_str() + kHeader.size(), &rest, 10);
        // Rejects a value without digits. A negative one is caught too: strtoull wraps "-1" to a
        // huge number, which is over the limit.
        if (rest == line.c_str() + kHeader.size() || n > DapChannel::kMaxMessage) return false;
        length = static_cast<size_t>(n);
      }
      at = eol + 2;
    }
    if (length == std::string::npos) return false;
    if (pending.size() < end + 4 + length) return true;
    deliver(pending.substr(end + 4, length));
    pending.erase(0, end + 4 + length);
  }
}

DapChannel::DapChannel(int port) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) Fail("socket");
  const int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from another machine
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 1) != 0) {
    // close may overwrite errno, which Fail needs for its message.
    const int error = errno;
    close(listener_);
    errno = error;
    Fail(("cannot listen on 127.0.0.1:" + std::to_string(port)).c_str());
  }
  socklen_t size = sizeof address;
  // With port 0 the system picks the port, so the real number is read back.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(listener_);
    Fail("pipe2");
  }
  // Started last, because the loop uses the listening socket and the wake pipe at once.
  reader_ = std::thread([this] { ReadLoop(); });
}

DapChannel::~DapChannel() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  const char byte = 0;
  // The reader polls without a timeout; this byte is what ends that wait so that join can return.
  [[maybe_unused]] const ssize_t n = write(wake_[1], &byte, 1);
  reader_.join();
  CloseClient();
  close(listener_);
  close(wake_[0]);
  close(wake_[1]);
}

bool DapChannel::Connected() const {
  std::lock_guard lock(mutex_);
  return client_ >= 0;
}

void DapChannel::ReadLoop() {
  std::string pending;
  for (;;) {
    int client = -1;
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      client = client_;
    }
    // While a client is connected the listener is not polled, so a second client waits until the
    // first has gone.
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {client >= 0 ? client : listener_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents == 0) continue;
    if (client < 0) {
      const int accepted = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (accepted < 0) continue;
      const int yes = 1;
      setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      std::lock_guard lock(mutex_);
      client_ = accepted;
      // Half a frame left by the previous client must not be joined to the new client's first
      // bytes.
      pending.clear();
      continue;
    }
    if (!ReadClient(pending)) {
      // Closed before the notice is queued, so Connected is already false when the main thread
      // reads it.
      CloseClient();
      Push(kDisconnected);
    }
  }
}

bool DapChannel::ReadClient(std::string& pending) {
  char buffer[65536];
  int client = -1;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  const ssize_t n = recv(client, buffer, sizeof buffer, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  pending.append(buffer, static_cast<size_t>(n));
  return TakeFrames(pending, [this](std::string message) { Push(std::move(message)); });
}

void DapChannel::Push(std::string message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(message));
  }
  arrived_.notify_one();
}

void DapChannel::CloseClient() {
  // Waits for a running Send to finish; otherwise the descriptor could be closed, and its number
  // reused, in the middle of a frame.
  std::scoped_lock lock(sendMutex_, mutex_);
  if (client_ >= 0) {
    close(client_);
    client_ = -1;
  }
}

std::optional<std::string> DapChannel::Poll() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return std::nullopt;
  std::string message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

std::optional<std::string> DapChannel::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); })) return std::nullopt;
  std::string message = std::move(queue_.front());
  queue_.pop_front();
  return message;
}

void DapChannel::Send(const std::string& json) {
  std::lock_guard sendLock(sendMutex_);
  int client = -1;
  {
    std::lock_guard lock(mutex_);
    client = client_;
  }
  if (client < 0) return;
  const std::string frame = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
  for (size_t sent = 0; sent < frame.size();) {
    // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE and by default end
    // the process. send may also take only part of the frame, hence the loop.
    const ssize_t n = send(client, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader sees the broken connection and reports it
    sent += static_cast<size_t>(n);
  }
}

}  // namespace orvo::devtools
