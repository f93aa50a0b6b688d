#pragma once
#include <cstdint>
#include <string>

namespace Orvo {

// Sizes, states and event codes of the game-server connection.
struct OVSocketConst {
  static constexpr int maxSendBufferSize = 65536;   // not used: writes are not split by size
  static constexpr int maxRecvBufferSize = 131072;  // initial size of the receive buffer

  enum class OVSocketState : int { Closed = 0, Connecting = 1, Connected = 2 };

  // The codes of socket events. All but NORMAL are close or error events.
  struct OVSocketError {
    static constexpr int NORMAL = 0;     // connected
    static constexpr int ERROR_1 = 10;   // a write failed: the socket was closed
    static constexpr int ERROR_2 = 20;   // a write failed otherwise
    static constexpr int ERROR_3 = 30;   // starting the attempt failed on a closed socket
    static constexpr int ERROR_31 = 31;  // the server closed, or a read failed on a closed socket
    static constexpr int ERROR_4 = 40;   // closing failed
    static constexpr int ERROR_41 = 41;  // any other receive or connect error
    static constexpr int ERROR_42 = 41;  // the same value as ERROR_41
    static constexpr int ERROR_5 = 50;   // closed by the client
    static constexpr int ERROR_6 = 60;   // no connection within the wait, or refused
  };
};

using OVSocketState = OVSocketConst::OVSocketState;
using OVSocketError = OVSocketConst::OVSocketError;

// One socket event: type 0 for close and error events, 1 for connect events. The message is
// only logged; callbacks receive the code.
struct OVSocketEvent {
  int type = 0;
  int code = 0;
  std::string msg;
  uint64_t afterPackets = 0;  // packets queued before it: Tick delivers those first
};

}  // namespace Orvo
