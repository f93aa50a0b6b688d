#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "core/MonoSingleton.h"
#include "net/OVHttpClient.h"
#include "net/OVTcpClient.h"

namespace Orvo {

// The scripts' door to the network: a manager singleton whose scene object hosts the connection
// routine and ticks the TCP client every frame. Its script operations are class-level and
// forward to the one TCP client and to the packet codec's settings. Main thread only, except
// PrintBytes (any thread).
class NetworkManager : public MonoSingleton<NetworkManager> {
 public:
  // The one TCP client, created on first use and kept for the rest of the process.
  static OVTcpClient& TcpClient();
  // The debug-dump switch the codec and the client read on any thread; off at start.
  static bool PrintBytes() { return _printBytes.load(std::memory_order_relaxed); }
  static void SetPrintBytes(bool isPrint) { _printBytes.store(isPrint); }

  // Connection operations (see OVTcpClient).
  static void Connect(std::string ip, int port, OVTcpClient::CodeCallback connectCallback,
                      OVTcpClient::RecvCallback recvCallback,
                      OVTcpClient::CodeCallback closeCallback);
  // Sends with the low 16 bits of `code`.
  static void Send(int code, std::span<const uint8_t> data);
  static void Close();

  // Codec settings: the head token, the two key states (each value keeps its low 8 bits).
  static void SetHeadToken(uint16_t headToken);
  static void SetEncodeKeys(int u1, int u2, int u3, int u4, int u5, int u6, int u7, int u8);
  static void SetDecodeKeys(int u1, int u2, int u3, int u4, int u5, int u6, int u7, int u8);
  // The checksum's starting value and mask, which must equal the server's.
  static void SetChecksum(int start, int mask);
  // The largest packet accepted from the server, in bytes (default 16 MiB).
  static void SetMaxPacketSize(int64_t size);

  static int GetServerMode();

  // HTTP requests run on this manager's scene object and stop with it (OVHttpClient); the
  // callback gets (1, body) or (0, error text). timeOut is in seconds.
  static constexpr int kDefaultHttpTimeOut = 5;
  static void HttpGet(std::string url, OVHttpClient::HttpCallback callback,
                      int timeOut = kDefaultHttpTimeOut);
  static void HttpPost(std::string url, std::string postData, OVHttpClient::HttpCallback callback,
                       int timeOut = kDefaultHttpTimeOut);
  static void HttpPost2(std::string url, std::string postData, OVHttpClient::HttpCallback callback,
                        int timeOut = kDefaultHttpTimeOut);

  // Closes the connection if there is one; the close event is delivered by a later tick.
  void Dispose() override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  static inline std::atomic<bool> _printBytes{false};
};

}  // namespace Orvo
