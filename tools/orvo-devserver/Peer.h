#pragma once
#include <netdb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PacketStream.h"

namespace orvo::devserver {

// One end of a connection as the server and the load driver keep it: the socket, the packet
// stream with its key states, and the bytes read but not yet cut and those not yet written.
struct Peer {
  int fd = -1;
  std::unique_ptr<PacketStream> stream;
  std::vector<uint8_t> in;
  size_t inOffset = 0;
  std::vector<uint8_t> out;
  size_t outOffset = 0;
};

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

// The stream addresses of host:port (`passive` for listening). Throws std::runtime_error
// naming the host.
AddressList Resolve(const std::string& host, int port, bool passive);

}  // namespace orvo::devserver
