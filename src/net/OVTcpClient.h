#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/player/Routine.h"
#include "net/OVAddressChooser.h"
#include "net/OVBytes.h"
#include "net/OVLoopBuffer.h"
#include "net/OVMessageQueue.h"
#include "net/OVSemaphore.h"
#include "net/OVSocket.h"
#include "net/OVSocketConst.h"

namespace Orvo {

// The one TCP connection to the game server. Connecting runs as a frame-stepped routine on a
// host behaviour (the network manager); once connected a send thread writes queued packets and
// a receive thread reads, cuts and deciphers packets (OVEncoderDecoder). Nothing a socket
// thread produces reaches the callbacks directly: packets and socket events are queued and
// Tick delivers them on the main thread.
//
// Main thread: Connect, Send, Close, Dispose, Tick and the connection routine. The socket
// threads exist from a successful connect to the next close: the receive thread waits in poll
// with a bounded time-out, the send thread sleeps on the send semaphore (raised to stop it), so
// an idle connection costs no CPU. When nothing is queued and the send thread is idle, Send
// writes a lone packet itself, in order with the send thread's writes.
class OVTcpClient {
 public:
  using CodeCallback = std::function<void(int code)>;
  // The body is valid during the call only; a callback that keeps it copies it.
  using RecvCallback = std::function<void(int code, std::span<const uint8_t> body)>;
  // The behaviour that hosts the connection routine; may answer null (Connect then fails).
  using RoutineHost = std::function<engine::Behaviour*()>;

  // The longest the main thread waits for a connection, in milliseconds.
  static constexpr int kConnectWaitMs = 3000;

  explicit OVTcpClient(RoutineHost host,
                       std::shared_ptr<OVAddressChooser> chooser = OVAddressChooser::Resolving());
  // Stops the threads and releases the socket without queuing events.
  ~OVTcpClient();
  OVTcpClient(const OVTcpClient&) = delete;
  OVTcpClient& operator=(const OVTcpClient&) = delete;

  // Replaces the callbacks and the address (first, so that the close of the previous
  // connection reaches the new close callback), closes any previous connection, abandons an
  // attempt still waiting for its frames, and starts a new attempt: two frames later the main
  // thread waits at most kConnectWaitMs for the connection. Results arrive through Tick:
  // connect 0, or close 60 (no connection), 41 (bad host, no routine host) or 30.
  void Connect(std::string ip, int port, CodeCallback connectCallback, RecvCallback recvCallback,
               CodeCallback closeCallback);
  // Packs, enciphers (advancing the encode state now) and queues one packet; it is written once
  // a connection's send thread runs. Throws std::length_error for a body that cannot fit a
  // packet.
  void Send(uint16_t code, std::span<const uint8_t> data);
  // Closes the connection and stops both threads; queues close 50 (or 40 when closing failed).
  // Does nothing when there is no socket.
  void Close();
  void Dispose() { Close(); }
  // Delivers the received packets and the socket events to the callbacks in the order they
  // arrived (a connect event before the connection's packets, a close event after them). A
  // callback that throws ends that part of the delivery for this call (logged "Got exception
  // :"); the rest of the batch's packets go back to the pool, the rest of its events are
  // dropped.
  void Tick();

  OVSocketState Status() const { return status_.load(); }
  // Socket events waiting for the next Tick (tests and diagnostics). Any thread.
  size_t QueuedEventCount();
  const std::string& Ip() const { return ip_; }
  int Port() const { return port_; }

  // Steps of the packet format, public for the tests and the fuzz target.
  // A pooled array holding the header and the body, not yet enciphered.
  OVBytes packSendData(uint16_t code, std::span<const uint8_t> body);
  // Cuts, deciphers and queues every whole packet readable in `buffer`. Returns how many more
  // bytes the pending packet needs (0 when none is pending). Throws OVProtocolError for a wrong
  // head token or a length outside 10..MaxPacketSize.
  int DoReceive(OVLoopBuffer& buffer);
  // Reads one packet's header and hands (code, body) to the receive callback; the body is a
  // view into `packet`.
  void unpackAndRecvCallback(OVBytes& packet);
  // Any thread.
  void AddSocketEvent(int type, int code, std::string msg);

 private:
  void DoConnect();
  engine::Routine SocketConnect(OVAddressChooser::Family family);
  // Resolves, creates the socket and waits for the connection; true when connected.
  bool OpenConnection(OVAddressChooser::Family family);
  void ConnectTimeout();
  bool TryWriteNow(const OVBytes& packet);
  void DoClose();
  void startThreads();
  void ClearRunFlags();
  void stopThreads();
  void sendRunning(int fd);
  void recvRunning(int fd);
  void RecvPass(int fd, OVLoopBuffer& loop, int& want, bool& stopped,
                std::chrono::steady_clock::time_point& lastData);
  bool WaitForSendWork();
  void WriteBatch(int fd, std::vector<OVBytes>& batch);
  void WaitForStop();
  void LeaveThread();
  bool DeliverEvent(const OVSocketEvent& event);
  static void printRecvData(uint16_t head, uint32_t length, uint16_t sum, uint16_t code);
  static void printCallbackMsg(const std::string& msg, int code);

  RoutineHost routineHost_;
  std::shared_ptr<OVAddressChooser> chooser_;

  // Shared so that a callback that replaces the callbacks (by connecting again) is not
  // destroyed while it runs.
  std::shared_ptr<const CodeCallback> connectCallback_;
  std::shared_ptr<const RecvCallback> recvCallback_;
  std::shared_ptr<const CodeCallback> closeCallback_;
  std::string ip_;
  int port_ = 0;
  std::unique_ptr<OVSocket> socket_;
  std::atomic<OVSocketState> status_{OVSocketState::Closed};

  OVSemaphore sendSemaphore_;
  OVMessageQueue sendMsgQuene_{true, 10};
  OVMessageQueue recvMsgQuene_{true, 10};
  std::thread sendThread_;
  std::thread recvThread_;
  std::atomic<bool> sendWorking_{false};
  std::atomic<bool> recvWorking_{false};
  std::mutex stopMutex_;
  // Held by whoever writes to the socket: the send thread for a batch, or Send for a packet
  // written at once; keeps the byte stream in the order of the Send calls.
  std::mutex writeLock_;
  std::chrono::steady_clock::time_point lastSend_{};  // main thread
  std::condition_variable stopSignal_;

  // Packets queued by the receive thread and handed to scripts (or dropped) by the main
  // thread: an event delivers after the packets that arrived before it.
  std::atomic<uint64_t> packetsQueued_{0};
  uint64_t packetsDelivered_ = 0;  // main thread
  std::vector<OVBytes> tempMsgList_;
  std::vector<OVSocketEvent> socketEvts_;
  std::mutex socketEvtsLock_;

  engine::Ref<engine::Behaviour> routineOwner_;
  engine::RoutineHandle connectRoutine_;
};

}  // namespace Orvo
