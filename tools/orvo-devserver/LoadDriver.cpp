/*
 * Measures an echo server by driving many connections from one thread. RunLoad connects them in
 * turn, then each poll round tops up every live client to its window, sends queued bytes and
 * checks the echoes against the one body they all share. A client that errs is counted once and
 * left out of later rounds while the others go on. The loop ends when no client has echoes left to
 * wait for, or when poll brings nothing for five seconds. A failure to connect is thrown to the
 * caller and not counted in the result.
 */
#include "LoadDriver.h"

#include "Peer.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orvo::devserver {
namespace {

struct Client : Peer {
  int sent = 0;
  int received = 0;
  bool failed = false;
  // Closes the socket on every way out, including when a later ConnectTo throws and the client
  // list is unwound.
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
};

int ConnectTo(const LoadSettings& settings) {
  const AddressList list = Resolve(settings.host, settings.port, false);
  const addrinfo* found = list.get();
  const std::string port = std::to_string(settings.port);
  const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
    // The text is taken before close, which may overwrite errno.
    const std::string error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    throw std::runtime_error("cannot connect to " + settings.host + ":" + port + ": " + error);
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

void Fail(Client& c, LoadResult& result, const std::string& why) {
  if (c.failed) return;
  c.failed = true;
  ++result.errors;
  if (result.firstError.empty()) result.firstError = why;
}

}  // namespace

LoadResult RunLoad(const LoadSettings& settings) {
  LoadResult result;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < settings.connections; ++i) {
    auto c = std::make_unique<Client>();
    c->fd = ConnectTo(settings);
    c->stream = std::make_unique<PacketStream>(settings.wire);
    clients.push_back(std::move(c));
  }
  std::vector<uint8_t> body(static_cast<size_t>(settings.size));
  // The bytes run 1, 8, 15 and so on, wrapping at 256: index 37 gives 260, stored as 4.
  for (size_t i = 0; i < body.size(); ++i)
    body[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<pollfd> fds(clients.size());
  for (;;) {
    bool active = false;
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& c = *clients[i];
      // The difference is the number of packets in flight. With a window of 64, 64 sent and 10
      // received, ten more are queued here.
      while (!c.failed && c.sent < settings.packets && c.sent - c.received < settings.window) {
        c.stream->Encode(settings.code, body, c.out);
        ++c.sent;
      }
      const bool busy = !c.failed && c.received < settings.packets;
      active = active || busy;
      // poll ignores a negative descriptor and reports no events for it, so finished and failed
      // clients keep their slot and fds[i] still matches clients[i].
      fds[i] = {busy ? c.fd : -1,
                static_cast<short>(POLLIN | (c.outOffset < c.out.size() ? POLLOUT : 0)), 0};
    }
    if (!active) break;
    if (::poll(fds.data(), fds.size(), 5000) <= 0) {
      for (auto& c : clients)
        Fail(*c, result, "no progress within 5 s");
      break;
    }
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& c = *clients[i];
      if (fds[i].revents & POLLOUT) {
        const ssize_t n =
            ::send(c.fd, c.out.data() + c.outOffset, c.out.size() - c.outOffset, MSG_NOSIGNAL);
        if (n > 0) c.outOffset += static_cast<size_t>(n);
        if (c.outOffset == c.out.size()) c.out.clear(), c.outOffset = 0;
      }
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        const size_t at = c.in.size();
        c.in.resize(at + 65536);
        const ssize_t n = ::recv(c.fd, c.in.data() + at, 65536, 0);
        c.in.resize(at + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n <= 0) {
          Fail(c, result, n == 0 ? "the server closed" : std::strerror(errno));
          continue;
        }
        try {
          c.stream->Cut(c.in, c.inOffset, [&](uint16_t code, std::span<const uint8_t> echoed) {
            // The four-iterator form of equal also compares lengths, so a shortened echo counts as
            // different. The throw leaves through Cut and fails this connection alone.
            if (code != settings.code ||
                !std::equal(echoed.begin(), echoed.end(), body.begin(), body.end())) {
              throw std::runtime_error("an echo differs from what was sent");
            }
            ++c.received;
            ++result.packets;
          });
        } catch (const std::exception& e) {
          Fail(c, result, e.what());
        }
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<long>(c.inOffset));
        c.inOffset = 0;
      }
    }
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace orvo::devserver
