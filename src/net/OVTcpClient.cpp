#include "net/OVTcpClient.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <new>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/player/Player.h"
#include "net/NetworkManager.h"
#include "net/OVBufferTool.h"
#include "net/OVEncoderDecoder.h"
#include "net/OVStreamBuffer.h"

namespace Orvo {
namespace {

// How long a socket thread waits in one poll before it looks at its run flag again. Closing
// shuts the socket down first, which ends the wait at once; the bound only covers the rare
// stop that comes without it.
constexpr int kPollMs = 250;
// Bytes the receive thread makes room for before each read.
constexpr int kReadChunk = 65536;
// How long the send thread keeps looking for more work before it sleeps on the semaphore:
// a reply to the last packet usually comes within this time, and the wake-up of a sleeping
// thread would cost more than the look.
constexpr auto kSendSpin = std::chrono::microseconds(50);
// The same for the receive thread: right after data, it looks for more without sleeping in
// poll for this long (replies tend to follow requests closely).
constexpr auto kRecvSpin = std::chrono::microseconds(50);
// Sends closer together than this are a burst (see Send).
constexpr auto kBurstGap = std::chrono::microseconds(10);
constexpr int kHeaderSize = 10;

void SetNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    throw std::runtime_error(SocketErrorText("fcntl", errno));
  }
}

// Waits for `events` on `fd` at most `timeoutMs`; the poll result bits, 0 on time-out.
short PollOne(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  const int r = ::poll(&p, 1, timeoutMs);
  if (r < 0) {
    if (errno == EINTR) return 0;
    throw std::runtime_error(SocketErrorText("poll", errno));
  }
  return r == 0 ? short{0} : p.revents;
}

struct AddressList {
  addrinfo* list = nullptr;
  ~AddressList() {
    if (list) freeaddrinfo(list);
  }
};

}  // namespace

OVTcpClient::OVTcpClient(RoutineHost host, std::shared_ptr<OVAddressChooser> chooser)
    : routineHost_(std::move(host)), chooser_(std::move(chooser)) {
  tempMsgList_.reserve(10);
}

OVTcpClient::~OVTcpClient() {
  if (engine::Behaviour* owner = routineOwner_.Get()) owner->StopRoutine(connectRoutine_);
  ClearRunFlags();
  if (socket_) socket_->Shutdown();
  stopThreads();
}

void OVTcpClient::Connect(std::string ip, int port, CodeCallback connectCallback,
                          RecvCallback recvCallback, CodeCallback closeCallback) {
  connectCallback_ = std::make_shared<const CodeCallback>(std::move(connectCallback));
  recvCallback_ = std::make_shared<const RecvCallback>(std::move(recvCallback));
  closeCallback_ = std::make_shared<const CodeCallback>(std::move(closeCallback));
  ip_ = std::move(ip);
  port_ = port;
  Close();
  // A newer attempt replaces one still waiting for its frames: two attempts would each make a
  // socket and the older one's would be left open behind the newer.
  if (engine::Behaviour* owner = routineOwner_.Get(); owner && !connectRoutine_.IsDone()) {
    owner->StopRoutine(connectRoutine_);
  }
  try {
    DoConnect();
  } catch (const OVSocketClosedError& e) {
    status_ = OVSocketState::Closed;
    AddSocketEvent(0, OVSocketError::ERROR_3, e.what());
  } catch (const std::exception& e) {
    status_ = OVSocketState::Closed;
    AddSocketEvent(0, OVSocketError::ERROR_41, e.what());
  }
}

void OVTcpClient::DoConnect() {
  const OVAddressChooser::Answer answer = chooser_->Choose(ip_, std::to_string(port_));
  if (!answer.host.empty()) ip_ = answer.host;
  engine::Behaviour* host = routineHost_ ? routineHost_() : nullptr;
  if (host == nullptr) throw std::runtime_error("no object to run the connection routine on");
  routineOwner_ = host;
  connectRoutine_ = host->StartRoutine(SocketConnect(answer.family));
}

engine::Routine OVTcpClient::SocketConnect(OVAddressChooser::Family family) {
  status_ = OVSocketState::Connecting;
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  bool connected = false;
  try {
    connected = OpenConnection(family);
  } catch (const std::exception& e) {
    // Resolving the host or creating the socket failed: nothing to wait for.
    socket_.reset();
    status_ = OVSocketState::Closed;
    AddSocketEvent(0, OVSocketError::ERROR_41, e.what());
    co_return;
  }
  if (!connected) {
    ConnectTimeout();
    co_return;
  }
  // Both before the threads start: a server that speaks first cannot get its packets ahead of
  // this event, and a receive thread that sees the end at once finds the state to close.
  AddSocketEvent(1, OVSocketError::NORMAL, "success connect socket");
  status_ = OVSocketState::Connected;
  startThreads();
}

bool OVTcpClient::OpenConnection(OVAddressChooser::Family family) {
  addrinfo hints{};
  hints.ai_family = family == OVAddressChooser::Family::IPv6 ? AF_INET6 : AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  AddressList found;
  const std::string port = std::to_string(port_);
  if (const int rc = getaddrinfo(ip_.c_str(), port.c_str(), &hints, &found.list); rc != 0) {
    throw std::runtime_error("cannot resolve '" + ip_ + "' port " + port + ": " + gai_strerror(rc));
  }
  const addrinfo* address = found.list;
  const int fd = ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) throw std::runtime_error(SocketErrorText("socket", errno));
  socket_ = std::make_unique<OVSocket>(fd);
  SetNonBlocking(fd);
  if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) {
    return false;  // refused at once
  }
  // The main thread waits here, and so does the frame.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectWaitMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return false;
    const short revents = PollOne(fd, POLLOUT, static_cast<int>(left.count()));
    if (revents != 0) break;
  }
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return false;
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

void OVTcpClient::ConnectTimeout() {
  // The closed socket stays, so that a later Close reports 50.
  try {
    if (socket_) socket_->Close();
  } catch (const std::exception& e) {
    Logger::LogError(e.what());
  }
  status_ = OVSocketState::Closed;
  AddSocketEvent(0, OVSocketError::ERROR_6, "connent timeout");
}

void OVTcpClient::Send(uint16_t code, std::span<const uint8_t> data) {
  OVBytes packet = packSendData(code, data);
  OVEncoderDecoder::Encode(packet);
  // A packet that follows the previous one closely is part of a burst: the send thread writes
  // bursts in batches, with fewer system calls than one write per packet.
  const auto now = std::chrono::steady_clock::now();
  const bool quiet = now - lastSend_ > kBurstGap;
  lastSend_ = now;
  if (quiet && TryWriteNow(packet)) {
    OVBufferTool::RecycleBuffer(std::move(packet));
    return;
  }
  sendMsgQuene_.Add(std::move(packet));
  sendSemaphore_.IncreaseResCount();
}

bool OVTcpClient::TryWriteNow(const OVBytes& packet) {
  // With nothing queued and the send thread not writing, the packet goes straight out: a
  // request then costs no hand-over to another thread. Anything else (a busy send thread, a
  // full socket, an error) leaves the packet to the send thread, which reports failures.
  if (status_.load() != OVSocketState::Connected || !sendWorking_ || !socket_) return false;
  const std::unique_lock write(writeLock_, std::try_to_lock);
  if (!write.owns_lock() || !sendMsgQuene_.Empty()) return false;
  const ssize_t n =
      ::send(socket_->Fd(), packet.data(), packet.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n <= 0) return false;
  if (static_cast<size_t>(n) < packet.size()) {
    // The rest goes first in the queue; the send thread cannot write before this lock is gone.
    OVBytes rest = OVBufferTool::GetBufferToOverwrite(
        static_cast<int>(packet.size() - static_cast<size_t>(n)));
    std::copy(packet.begin() + n, packet.end(), rest.begin());
    sendMsgQuene_.Add(std::move(rest));
    sendSemaphore_.IncreaseResCount();
  }
  return true;
}

OVBytes OVTcpClient::packSendData(uint16_t code, std::span<const uint8_t> body) {
  if (body.size() > static_cast<size_t>(INT_MAX - kHeaderSize)) {
    throw std::length_error("a packet body of " + std::to_string(body.size()) +
                            " bytes does not fit a packet");
  }
  std::unique_ptr<OVStreamBuffer> stream = OVBufferTool::GetStream();
  stream->Write(OVEncoderDecoder::headToken.load());
  stream->Write(static_cast<uint32_t>(body.size() + kHeaderSize));
  stream->Write(OVEncoderDecoder::CalcChecksum(code, body));
  stream->Write(code);
  stream->Write(body);
  OVBytes packet = stream->GetUsedBytesFromPool(true);
  // The stream goes back to its pool: steady sending then allocates nothing.
  OVBufferTool::RecycleStream(std::move(stream));
  return packet;
}

void OVTcpClient::Close() {
  if (!socket_) return;
  engine::Console::Log("Start to Close Socket ...");
  status_ = OVSocketState::Closed;
  try {
    DoClose();
    AddSocketEvent(0, OVSocketError::ERROR_5, "success close socket");
  } catch (const std::exception& e) {
    AddSocketEvent(0, OVSocketError::ERROR_4, e.what());
  }
}

void OVTcpClient::DoClose() {
  // Shut down first so that both threads leave their waits, release the descriptor only after
  // they are joined: a thread never sees a number that was closed and reused.
  std::unique_ptr<OVSocket> socket = std::move(socket_);
  ClearRunFlags();
  socket->Shutdown();
  stopThreads();
  socket->Close();
  engine::Console::Log("Socket Closed ");
}

void OVTcpClient::startThreads() {
  const int fd = socket_->Fd();
  if (!recvThread_.joinable()) {
    recvWorking_ = true;
    recvThread_ = std::thread(&OVTcpClient::recvRunning, this, fd);
  }
  if (!sendThread_.joinable()) {
    sendWorking_ = true;
    sendThread_ = std::thread(&OVTcpClient::sendRunning, this, fd);
  }
}

void OVTcpClient::ClearRunFlags() {
  {
    const std::lock_guard lock(stopMutex_);
    recvWorking_ = false;
    sendWorking_ = false;
  }
  stopSignal_.notify_all();
}

void OVTcpClient::stopThreads() {
  ClearRunFlags();
  if (recvThread_.joinable()) recvThread_.join();
  if (sendThread_.joinable()) {
    sendSemaphore_.IncreaseResCount();
    sendThread_.join();
  }
  // After the joins, so that nothing of this connection is left behind in the queues.
  recvMsgQuene_.Dispose();
  sendMsgQuene_.Dispose();
  packetsDelivered_ = packetsQueued_.load();  // what was dropped counts as handed over
}

void OVTcpClient::LeaveThread() {
  OVSocketState expected = OVSocketState::Connected;
  status_.compare_exchange_strong(expected, OVSocketState::Closed);
}

bool OVTcpClient::WaitForSendWork() {
  const auto until = std::chrono::steady_clock::now() + kSendSpin;
  while (std::chrono::steady_clock::now() < until) {
    if (sendSemaphore_.TryDecreaseResCount()) return true;
    if (!sendWorking_.load(std::memory_order_relaxed)) return false;
  }
  sendSemaphore_.DecreaseResCount();
  return true;
}

void OVTcpClient::sendRunning(int fd) {
  std::vector<OVBytes> batch;
  batch.reserve(10);
  while (sendWorking_) {
    if (!WaitForSendWork() || !sendWorking_) break;
    if (sendMsgQuene_.Empty()) continue;
    {
      const std::lock_guard write(writeLock_);
      sendMsgQuene_.Get(batch);
      try {
        WriteBatch(fd, batch);
      } catch (const OVSocketClosedError& e) {
        if (sendWorking_) AddSocketEvent(0, OVSocketError::ERROR_1, e.what());
      } catch (const std::exception& e) {
        AddSocketEvent(0, OVSocketError::ERROR_2, e.what());
      }
    }
    for (OVBytes& array : batch)
      OVBufferTool::RecycleBuffer(std::move(array));
    batch.clear();
  }
  LeaveThread();
}

void OVTcpClient::WriteBatch(int fd, std::vector<OVBytes>& batch) {
  // The whole batch goes out in as few system calls as the socket takes; on the wire this is
  // the same byte stream as one write per packet.
  static constexpr size_t kMaxIov = 64;
  iovec iov[kMaxIov];
  size_t next = 0;    // first packet not yet fully handed to the socket
  size_t offset = 0;  // bytes of that packet already written
  while (next < batch.size()) {
    if (!sendWorking_) return;  // closing: the rest of the batch is dropped
    size_t count = 0;
    for (size_t i = next; i < batch.size() && count < kMaxIov; ++i, ++count) {
      const size_t skip = i == next ? offset : 0;
      iov[count].iov_base = batch[i].data() + skip;
      iov[count].iov_len = batch[i].size() - skip;
    }
    msghdr message{};
    message.msg_iov = iov;
    message.msg_iovlen = count;
    const ssize_t written = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (written < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (error == EAGAIN || error == EWOULDBLOCK) {
        const short revents = PollOne(fd, POLLOUT, kPollMs);
        if (revents & (POLLERR | POLLHUP | POLLNVAL)) {
          throw OVSocketClosedError("send: the connection is closed");
        }
        continue;
      }
      if (IsClosedSocketError(error)) throw OVSocketClosedError(SocketErrorText("send", error));
      throw std::runtime_error(SocketErrorText("send", error));
    }
    size_t left = static_cast<size_t>(written);
    while (left > 0 && next < batch.size()) {
      const size_t rest = batch[next].size() - offset;
      if (left >= rest) {
        left -= rest;
        ++next;
        offset = 0;
      } else {
        offset += left;
        left = 0;
      }
    }
  }
}

void OVTcpClient::WaitForStop() {
  std::unique_lock lock(stopMutex_);
  stopSignal_.wait_for(lock, std::chrono::milliseconds(kPollMs), [&] { return !recvWorking_; });
}

void OVTcpClient::recvRunning(int fd) {
  OVLoopBuffer loop(OVSocketConst::maxRecvBufferSize);
  int want = 0;          // bytes the pending packet still needs
  bool stopped = false;  // the connection has ended: nothing more will come
  std::chrono::steady_clock::time_point lastData{};
  while (recvWorking_) {
    if (stopped) {
      WaitForStop();
      continue;
    }
    try {
      RecvPass(fd, loop, want, stopped, lastData);
    } catch (const OVSocketClosedError& e) {
      stopped = true;
      // The client itself is closing: the end it sees is its own doing.
      if (recvWorking_) AddSocketEvent(0, OVSocketError::ERROR_31, e.what());
    } catch (const OVProtocolError& e) {
      // The bad header stays (every later pass that receives data fails again, as the scripts
      // expect until they close); what came behind it is dropped, so memory stays bounded.
      loop.Truncate(kHeaderSize);
      want = 0;
      AddSocketEvent(0, OVSocketError::ERROR_41, e.what());
    } catch (const std::exception& e) {
      AddSocketEvent(0, OVSocketError::ERROR_41, e.what());
    }
  }
  LeaveThread();
}

void OVTcpClient::RecvPass(int fd, OVLoopBuffer& loop, int& want, bool& stopped,
                           std::chrono::steady_clock::time_point& lastData) {
  const bool spinning = std::chrono::steady_clock::now() - lastData < kRecvSpin;
  const short revents = PollOne(fd, POLLIN, spinning ? 0 : kPollMs);
  if (revents == 0 || !recvWorking_) return;
  try {
    // Growth follows the bytes that arrive (doubling), so a large packet is copied a few times
    // at most and a header that claims much without sending it costs nothing.
    loop.EnsureReceiveRoom(kReadChunk, want);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("OVLoopBuffer Receive from sever no enough ");
  }
  const ssize_t received = ::recv(fd, loop.Buf().data() + loop.WriteIndex(),
                                  static_cast<size_t>(loop.WritableSize()), 0);
  if (received == 0) {
    stopped = true;
    throw OVSocketClosedError("receive from server 0 bytes,closed it");
  }
  if (received < 0) {
    const int error = errno;
    if (error == EINTR || error == EAGAIN || error == EWOULDBLOCK) return;
    if (IsClosedSocketError(error)) throw OVSocketClosedError(SocketErrorText("recv", error));
    throw std::runtime_error("Unknow exception, readLen < 0" + std::to_string(received) + " (" +
                             SocketErrorText("recv", error) + ")");
  }
  loop.WriteMove(static_cast<int>(received));
  lastData = std::chrono::steady_clock::now();
  want = DoReceive(loop);
}

int OVTcpClient::DoReceive(OVLoopBuffer& buffer) {
  const uint32_t maxLength = OVEncoderDecoder::MaxPacketSize();
  while (buffer.ReadableSize() > kHeaderSize - 1) {
    std::unique_lock keys(OVEncoderDecoder::DecodeLock());
    uint16_t token = 0;
    uint32_t length = 0;
    OVEncoderDecoder::GetTokenAndLen(buffer.Buf(), buffer.ReadIndex(), token, length);
    if (token != OVEncoderDecoder::headToken.load()) {
      Logger::LogError("Recv Error {0}  {1}", token, length);
      throw OVProtocolError("Recv Error ");
    }
    if (length < kHeaderSize || length > maxLength) {
      Logger::LogError("Recv Error {0}  {1}", token, length);
      throw OVProtocolError("Recv Error: packet length " + std::to_string(length) +
                            " is outside 10.." + std::to_string(maxLength));
    }
    const int readable = buffer.ReadableSize();
    if (static_cast<uint32_t>(readable) < length) return static_cast<int>(length) - readable;
    OVEncoderDecoder::Decode(buffer.Buf(), buffer.ReadIndex(), static_cast<int>(length));
    keys.unlock();
    recvMsgQuene_.Add(buffer.ReadBytesUsePool(static_cast<int>(length), true));
    packetsQueued_.fetch_add(1);
  }
  return 0;
}

void OVTcpClient::unpackAndRecvCallback(OVBytes& packet) {
  // The packet is read in place; the stream hands the array back however the call ends.
  OVStreamBuffer reader(std::move(packet));
  struct GiveBack {
    OVStreamBuffer& reader;
    OVBytes& packet;
    ~GiveBack() { packet = reader.TakeBuf(); }
  } giveBack{reader, packet};
  const uint16_t head = reader.ReadUInt16();
  const uint32_t length = reader.ReadUInt32();
  const uint16_t sum = reader.ReadUInt16();
  const uint16_t code = reader.ReadUInt16();
  if (length < static_cast<uint32_t>(kHeaderSize)) {
    throw std::out_of_range("packet length " + std::to_string(length) + " is below its header");
  }
  const std::span<const uint8_t> body = reader.ReadView(static_cast<int>(length - kHeaderSize));
  printRecvData(head, length, sum, code);
  if (const std::shared_ptr<const RecvCallback> callback = recvCallback_; callback && *callback) {
    (*callback)(code, body);
  }
}

void OVTcpClient::Tick() {
  // Events first, then packets: every packet that arrived before a taken event is then in
  // hand, and the two are delivered in arrival order (a connection's connect event before its
  // packets, its close event after them).
  std::vector<OVSocketEvent> events;
  {
    const std::lock_guard lock(socketEvtsLock_);
    events.swap(socketEvts_);
  }
  if (!recvMsgQuene_.Empty()) recvMsgQuene_.Get(tempMsgList_);
  // The batch's packets are numbers first .. first + size - 1 of the stream.
  const uint64_t first = packetsDelivered_;
  size_t next = 0;
  bool packetsFailed = false;
  const auto deliverPackets = [&](uint64_t upTo) {
    for (; next < tempMsgList_.size() && first + next < upTo; ++next) {
      if (packetsFailed) continue;  // a failed callback drops the rest of the batch
      try {
        unpackAndRecvCallback(tempMsgList_[next]);
      } catch (const std::exception& e) {
        Logger::LogError(std::string("Got exception :") + e.what());
        packetsFailed = true;
      }
    }
  };
  bool eventsFailed = false;
  for (const OVSocketEvent& event : events) {
    deliverPackets(event.afterPackets);
    if (!eventsFailed) eventsFailed = !DeliverEvent(event);
  }
  deliverPackets(UINT64_MAX);
  // A callback that closed the connection has already counted every queued packet.
  packetsDelivered_ = std::max<uint64_t>(packetsDelivered_, first + tempMsgList_.size());
  for (OVBytes& packet : tempMsgList_)
    OVBufferTool::RecycleBuffer(std::move(packet));
  tempMsgList_.clear();
}

bool OVTcpClient::DeliverEvent(const OVSocketEvent& event) {
  // Callbacks run without the lock: one that closes the connection queues its 50 for the
  // next Tick. One that throws drops the rest of the tick's events.
  try {
    printCallbackMsg(event.msg, event.code);
    const std::shared_ptr<const CodeCallback> callback =
        event.type == 0 ? closeCallback_ : (event.type == 1 ? connectCallback_ : nullptr);
    if (callback && *callback) (*callback)(event.code);
    return true;
  } catch (const std::exception& e) {
    Logger::LogError(std::string("Got exception :") + e.what());
    return false;
  }
}

size_t OVTcpClient::QueuedEventCount() {
  const std::lock_guard lock(socketEvtsLock_);
  return socketEvts_.size();
}

void OVTcpClient::AddSocketEvent(int type, int code, std::string msg) {
  const std::lock_guard lock(socketEvtsLock_);
  socketEvts_.push_back(OVSocketEvent{type, code, std::move(msg), packetsQueued_.load()});
}

void OVTcpClient::printRecvData(uint16_t head, uint32_t length, uint16_t sum, uint16_t code) {
  if (!NetworkManager::PrintBytes()) return;
  Logger::Log("Recv Data:  head {0}, length {1}, sum {2}, code {3}", head, length, sum, code);
}

void OVTcpClient::printCallbackMsg(const std::string& msg, int code) {
  if (!NetworkManager::PrintBytes()) return;
  Logger::Log("CloseCallback:  code {0}, msg {1}", code, msg);
}

}  // namespace Orvo
