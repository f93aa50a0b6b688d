/*
 * Closes a descriptor at most once, from Close or else from the destructor, and turns errno values
 * into text or a closed-connection verdict.
 */
#include "net/OVSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Orvo {

OVSocket::~OVSocket() {
  if (fd_ >= 0) ::close(fd_);
}

void OVSocket::Shutdown() const {
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void OVSocket::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the close, so a throw below cannot lead the destructor to close the same number
  // again.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw std::runtime_error(SocketErrorText("close", errno));
}

std::string SocketErrorText(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

bool IsClosedSocketError(int error) {
  return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == ESHUTDOWN ||
         error == EBADF || error == ECONNABORTED;
}

}  // namespace Orvo
