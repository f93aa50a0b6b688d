#pragma once
#include <cstdint>
#include <string>

#include "PacketStream.h"

namespace orvo::devserver {

// The load mode: many client connections to a server in echo mode, each sending its packets
// with a bounded number in flight and checking every echo.
struct LoadSettings {
  std::string host = "127.0.0.1";
  int port = 0;
  WireSettings wire;  // inKeys: the server's send keys; outKeys: its receive keys
  int connections = 10;
  int packets = 1000;  // per connection
  int size = 100;      // body bytes per packet
  int window = 64;     // packets in flight per connection
  uint16_t code = 1;
};

struct LoadResult {
  uint64_t packets = 0;  // echoes received and checked
  uint64_t errors = 0;   // connections that failed
  double seconds = 0;
  std::string firstError;
};

// Runs the load to its end (or until every connection has failed) and reports it.
LoadResult RunLoad(const LoadSettings& settings);

}  // namespace orvo::devserver
