#pragma once
#include <stdexcept>
#include <string>

namespace Orvo {

// Raised when an operation fails because the socket or the connection is closed; the socket
// threads report it with the closed-socket codes.
class OVSocketClosedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when the server's bytes break the packet format (wrong head token, impossible length).
class OVProtocolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Owns one socket descriptor. Shutdown wakes every thread waiting on it without releasing the
// descriptor, so the number cannot be reused while those threads still hold it; Close releases
// it once they are gone.
class OVSocket {
 public:
  OVSocket() = default;
  explicit OVSocket(int fd) : fd_(fd) {}
  ~OVSocket();
  OVSocket(const OVSocket&) = delete;
  OVSocket& operator=(const OVSocket&) = delete;

  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Ends both directions of the connection; pending and later operations fail or see the end.
  void Shutdown() const;
  // Releases the descriptor (once). Throws std::runtime_error when the system reports a failure;
  // the descriptor is released either way.
  void Close();

 private:
  int fd_ = -1;
};

// The text of an errno value, with the operation that failed: "send: Broken pipe".
std::string SocketErrorText(const char* what, int error);
// True for errno values that mean the connection is gone.
bool IsClosedSocketError(int error);

}  // namespace Orvo
