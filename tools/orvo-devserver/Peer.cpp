/*
 * Turns a host and port into stream addresses through getaddrinfo, with a pointer that frees the
 * whole list.
 */
#include "Peer.h"

#include <stdexcept>

namespace orvo::devserver {

AddressList Resolve(const std::string& host, int port, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port is already digits, so no service name is looked up.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    throw std::runtime_error("cannot resolve '" + host + "': " + gai_strerror(rc));
  }
  return AddressList(found, freeaddrinfo);
}

}  // namespace orvo::devserver
