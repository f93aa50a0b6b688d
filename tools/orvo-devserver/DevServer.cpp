/*
 * Serves many clients from one poll loop on non-blocking sockets, echoing packets or answering
 * them from a script. A PacketStream cuts packets out of the received bytes; an echo goes straight
 * to the connection's output, while scripted replies wait as timed pieces that MoveDue releases in
 * order. While the loop runs, its thread alone touches connections and streams, and Stop reaches
 * it through an atomic flag and a pipe.
 */
#include "DevServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace orvo::devserver {
namespace {

constexpr size_t kReadChunk = 65536;

std::string Errno(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

void NonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

}  // namespace

// Both pipe ends are non-blocking, so Stop can't hang on its write. With shared keys the one
// stream made here serves all connections and their own stream pointer stays null, which is how
// ReadFrom and Perform choose.
DevServer::DevServer(ServerSettings settings) : settings_(std::move(settings)) {
  if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error(Errno("pipe"));
  if (settings_.sharedKeys) sharedStream_ = std::make_unique<PacketStream>(settings_.wire);
}

// The thread is joined before any descriptor is closed, because its loop still polls them. A
// thread made by Start is waited for; a Run on a caller's own thread must have returned before
// destruction.
DevServer::~DevServer() {
  Stop();
  if (thread_.joinable()) thread_.join();
  for (auto& c : connections_)
    ::close(c->fd);
  if (listenFd_ >= 0) ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
}

void DevServer::Listen() {
  if (listenFd_ >= 0) return;
  const AddressList list = Resolve(settings_.host, settings_.port, true);
  const addrinfo* found = list.get();
  const std::string port = std::to_string(settings_.port);
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(Errno("socket"));
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
    // The message is built before close, which may overwrite errno.
    const std::string error = Errno("cannot listen on " + settings_.host + ":" + port);
    ::close(fd);
    throw std::runtime_error(error);
  }
  NonBlocking(fd);
  // With port 0 the system picks the port, so the real one is read back from the socket;
  // sockaddr_storage has room for either address family.
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
  port_ = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                            : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  listenFd_ = fd;
}

void DevServer::Start() {
  // Listening before the thread starts lets a bind failure reach the caller as an exception and
  // sets Port() by the time Start returns; the Listen inside Run then finds the socket open and
  // does nothing.
  Listen();
  thread_ = std::thread([this] { Run(); });
}

void DevServer::Stop() {
  // The flag is set before the byte is written, so the loop sees it once poll wakes. The write may
  // fail on a full pipe, but the bytes already in it keep it readable.
  stop_ = true;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &byte, 1);
}

// Only the front piece of a connection counts, since pieces leave in queue order. A front due in
// 30 ms lowers the 1000 ms default to 30, and one already due gives 0.
int DevServer::PollTimeout(std::chrono::steady_clock::time_point now) const {
  int timeout = 1000;
  for (const auto& c : connections_) {
    if (c->later.empty()) continue;
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(c->later.front().due - now).count();
    timeout = std::min<int>(timeout, static_cast<int>(std::max<int64_t>(wait, 0)));
  }
  return timeout;
}

void DevServer::Run() {
  Listen();
  std::vector<pollfd> fds;
  while (!stop_) {
    const auto now = std::chrono::steady_clock::now();
    for (auto& c : connections_) {
      MoveDue(*c, now);
      if (!c->dead && c->closing && c->outOffset >= c->out.size() && c->later.empty()) {
        Drop(*c, "closed by the reply script");
      }
    }
    // Dead connections go before the poll list is built, since fds[i + 2] must belong to
    // connections_[i] in the loop below.
    std::erase_if(connections_, [](const auto& c) { return c->dead; });
    fds.clear();
    fds.push_back({wakeFds_[0], POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    for (const auto& c : connections_) {
      short events = c->closing ? short{0} : short{POLLIN};
      if (c->outOffset < c->out.size()) events |= POLLOUT;
      fds.push_back({c->fd, events, 0});
    }
    if (::poll(fds.data(), fds.size(), PollTimeout(now)) < 0 && errno != EINTR) {
      throw std::runtime_error(Errno("poll"));
    }
    // Connections accepted now join the next round.
    const size_t polled = connections_.size();
    if (fds[1].revents & POLLIN) Accept();
    for (size_t i = 0; i < polled; ++i) {
      Connection& c = *connections_[i];
      const short revents = fds[i + 2].revents;
      if (revents & (POLLIN | POLLHUP | POLLERR)) ReadFrom(c);
      if (!c.dead) WriteTo(c);
    }
  }
}

void DevServer::Accept() {
  for (;;) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    if (!settings_.sharedKeys) c->stream = std::make_unique<PacketStream>(settings_.wire);
    ++accepted_;
    if (settings_.verbose) std::cerr << "orvo-devserver: connection " << accepted_ << "\n";
    // No packet has arrived yet, so an echo action here encodes code 0 with an empty body.
    if (const auto* actions = settings_.script.OnConnect()) Perform(*c, *actions, 0, {});
    connections_.push_back(std::move(c));
  }
}

// Reads until the socket is drained, cutting packets after each chunk. Cut moves inOffset past the
// whole packets, and a partial one stays in the buffer for the next read.
void DevServer::ReadFrom(Connection& c) {
  if (c.closing) return;
  PacketStream& stream = c.stream ? *c.stream : *sharedStream_;
  for (;;) {
    if (c.inOffset > 0 && c.inOffset == c.in.size()) {
      c.in.clear();
      c.inOffset = 0;
    }
    const size_t start = c.in.size();
    c.in.resize(start + kReadChunk);
    const ssize_t n = ::recv(c.fd, c.in.data() + start, kReadChunk, 0);
    c.in.resize(start + static_cast<size_t>(std::max<ssize_t>(n, 0)));
    if (n == 0) return Drop(c, "the client closed");
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      return Drop(c, Errno("recv"));
    }
    try {
      stream.Cut(c.in, c.inOffset, [&](uint16_t code, std::span<const uint8_t> body) {
        ++packets_;
        if (c.closing) return;
        const std::vector<ReplyAction>* actions = settings_.script.OnPacket(code);
        if (settings_.script.Empty()) {
          stream.Encode(code, body, c.out);
        } else if (actions != nullptr) {
          Perform(c, *actions, code, body);
        }
      });
    } catch (const std::exception& e) {
      return Drop(c, e.what());
    }
    if (static_cast<size_t>(n) < kReadChunk) break;
  }
  if (c.inOffset > 0) {
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(c.inOffset));
    c.inOffset = 0;
  }
}

// Packets are encoded now and not when they are due, so the key states advance in the order the
// pieces are queued. The local time runs on across actions: each piece pushes the due time of the
// next one back by its action's gap.
void DevServer::Perform(Connection& c, const std::vector<ReplyAction>& actions, uint16_t code,
                        std::span<const uint8_t> body) {
  PacketStream& stream = c.stream ? *c.stream : *sharedStream_;
  auto now = std::chrono::steady_clock::now();
  for (const ReplyAction& action : actions) {
    std::vector<uint8_t> bytes;
    switch (action.kind) {
      case ReplyAction::Kind::Echo:
        stream.Encode(code, body, bytes);
        break;
      case ReplyAction::Kind::Raw:
        bytes = action.body;
        break;
      case ReplyAction::Kind::Close:
        // An empty piece carries the close, so it takes effect after everything queued before it;
        // the actions that follow it are not performed.
        c.later.push_back({{}, now, true});
        return;
      case ReplyAction::Kind::Reply: {
        const std::span<const uint8_t> replyBody =
            action.bodyKind == ReplyAction::BodyKind::Same ? body : std::span(action.body);
        stream.Encode(action.code, replyBody, bytes, {action.token, action.length});
        break;
      }
    }
    bool closeAfter = false;
    // A 10-byte packet with cut 4 and split 3 leaves as pieces of 3 and 1 bytes, and the second
    // carries the close.
    if (action.cut >= 0 && static_cast<size_t>(action.cut) < bytes.size()) {
      bytes.resize(static_cast<size_t>(action.cut));
      closeAfter = true;
    }
    if (bytes.empty()) {
      if (closeAfter) c.later.push_back({{}, now, true});
    }
    const size_t piece = action.split > 0 ? static_cast<size_t>(action.split) : bytes.size();
    for (size_t at = 0; at < bytes.size(); at += piece) {
      const size_t end = std::min(bytes.size(), at + piece);
      c.later.push_back({std::vector<uint8_t>(bytes.begin() + static_cast<long>(at),
                                              bytes.begin() + static_cast<long>(end)),
                         now, closeAfter && end == bytes.size()});
      now += std::chrono::milliseconds(action.gapMs);
    }
    if (closeAfter) return;
  }
}

void DevServer::MoveDue(Connection& c, std::chrono::steady_clock::time_point now) {
  // A piece moves to the output only once the previous pieces are written, so that each piece
  // leaves in a write of its own.
  while (!c.later.empty() && c.later.front().due <= now && c.outOffset >= c.out.size()) {
    Pending& next = c.later.front();
    c.out.insert(c.out.end(), next.bytes.begin(), next.bytes.end());
    if (next.closeAfter) c.closing = true;
    c.later.pop_front();
    WriteTo(c);
    if (c.dead) return;
  }
}

void DevServer::WriteTo(Connection& c) {
  while (c.outOffset < c.out.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error handled here; the SIGPIPE raised
    // otherwise would by default end the process.
    const ssize_t n =
        ::send(c.fd, c.out.data() + c.outOffset, c.out.size() - c.outOffset, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
      return Drop(c, Errno("send"));
    }
    c.outOffset += static_cast<size_t>(n);
  }
  c.out.clear();
  c.outOffset = 0;
}

// The object itself stays in connections_ until Run erases it, because callers up the stack still
// hold a reference and test its dead flag.
void DevServer::Drop(Connection& c, const std::string& why) {
  if (c.dead) return;
  if (settings_.verbose) std::cerr << "orvo-devserver: connection ended: " << why << "\n";
  ::close(c.fd);
  c.dead = true;
}

}  // namespace orvo::devserver
