// The client against orvo-devserver (a separate process, as a real server is) on 127.0.0.1,
// compared with a raw blocking-socket client speaking the same format to the same server.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "PacketStream.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/player/Player.h"
#include "net/OVEncoderDecoder.h"
#include "net/OVTcpClient.h"
#include "support/AllocationCounter.h"

namespace {

using orvo::bench::allocations;
using orvo::bench::countAllocations;

constexpr uint16_t kToken = 0x4F56;
// Named from the client's side: what the client encodes with these, the server decodes, so they
// are passed to it as --recv-keys and kDecodeKeys as --send-keys. Both clients must use the same
// values as the server.
constexpr int kEncodeKeys[8] = {3, 1, 4, 1, 5, 9, 2, 6};
constexpr int kDecodeKeys[8] = {2, 7, 1, 8, 2, 8, 1, 8};
constexpr int kPackets = 100000;
constexpr int kWindow = 256;
constexpr size_t kBody = 100;

// orvo-devserver in echo mode, started for the whole run.
class ServerProcess {
 public:
  // Starts the server with its standard output on a pipe and blocks until it has printed its first
  // line, from which the port is taken. Clients made afterwards can therefore connect at once.
  ServerProcess() {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string exe = std::string(ORVO_BIN_DIR) + "/orvo-devserver";
    std::vector<std::string> args = {
        exe,           "--token",        std::to_string(kToken), "--recv-keys", Keys(kEncodeKeys),
        "--send-keys", Keys(kDecodeKeys)};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn. The
    // list has to end with a null pointer.
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start " + exe);
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own copy of the write end. While it is open, a server that exits
    // without printing would leave the read below blocked instead of giving end of file.
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n')
      line.push_back(c);
    close(out[0]);
    // Takes the number after the last colon: a line ending in ":4567" gives 4567. Without a colon,
    // npos + 1 wraps to 0 and the whole line is parsed; stoi throws if it finds no number.
    port_ = std::stoi(line.substr(line.rfind(':') + 1));
  }
  ~ServerProcess() {
    // waitpid after the signal reaps the child, so the benchmark does not exit before its server
    // has.
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  int Port() const { return port_; }

  static ServerProcess& Get() {
    static ServerProcess server;
    return server;
  }

 private:
  // Joins the eight keys with commas for the command line: kEncodeKeys becomes "3,1,4,1,5,9,2,6".
  static std::string Keys(const int* keys) {
    std::string text;
    for (int i = 0; i < 8; ++i)
      text += (i ? "," : "") + std::to_string(keys[i]);
    return text;
  }
  pid_t pid_ = 0;
  int port_ = 0;
};

class Host : public engine::Behaviour {};

// The client as the game runs it: connected through the frame-stepped routine, ticked by hand.
class ClientRun {
 public:
  ClientRun() {
    // Token and keys are static members of the codec, not settings of one client, so they are put
    // in place before the connection is opened.
    Orvo::OVEncoderDecoder::headToken = kToken;
    Orvo::OVEncoderDecoder::SetEncodeKeys(kEncodeKeys);
    Orvo::OVEncoderDecoder::SetDecodeKeys(kDecodeKeys);
    host_ = engine::GameObject::Create("BenchHost")->AddComponent<Host>();
    client_ = std::make_unique<Orvo::OVTcpClient>([this] { return host_.Get(); });
    bool connected = false;
    client_->Connect(
        "127.0.0.1", ServerProcess::Get().Port(), [&](int code) { connected = code == 0; },
        [this](int, std::span<const uint8_t> body) {
          ++received_;
          bytes_ += body.size();
        },
        [](int code) { throw std::runtime_error("socket event " + std::to_string(code)); });
    // Connecting needs both calls: the player advances the routine and Tick drives the client.
    // Code 0 sets connected; after 100 frames without it the run is abandoned.
    for (int frame = 0; frame < 100 && !connected; ++frame) {
      player_.Step();
      client_->Tick();
    }
    if (!connected) throw std::runtime_error("no connection to orvo-devserver");
  }

  // Sends `count` packets with at most `window` unanswered, ticking in a tight loop.
  void Pipeline(int count, int window) {
    // received_ keeps counting across calls, so the target is relative to it. A call returns once
    // its last packet is answered, so nothing is in flight here and sent may start at the same
    // value. With a window of 256, the first pass sends 256 packets; if a Tick then brings 10
    // answers, the next pass sends 10 more.
    const int64_t target = received_ + count;
    int64_t sent = received_;
    while (received_ < target) {
      while (sent < target && sent - received_ < window) {
        client_->Send(1, body_);
        ++sent;
      }
      client_->Tick();
    }
  }
  // Time in nanoseconds from the send to the echoed answer, spinning on Tick without sleeping. It
  // counts on nothing else being in flight, since any packet that arrives would end the wait.
  int64_t RoundTrip() {
    const auto start = std::chrono::steady_clock::now();
    const int64_t want = received_ + 1;
    client_->Send(1, body_);
    while (received_ < want)
      client_->Tick();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
  }

 private:
  engine::Player player_;
  engine::Ref<Host> host_;
  std::unique_ptr<Orvo::OVTcpClient> client_;
  std::vector<uint8_t> body_ = std::vector<uint8_t>(kBody, 0x42);
  int64_t received_ = 0;
  size_t bytes_ = 0;
};

// A plain blocking socket, one write per packet, reading what is there.
class RawRun {
 public:
  RawRun() {
    orvo::devserver::WireSettings wire;
    wire.token = kToken;
    for (int i = 0; i < 8; ++i) {
      wire.outKeys[static_cast<size_t>(i)] = static_cast<uint8_t>(kEncodeKeys[i]);
      wire.inKeys[static_cast<size_t>(i)] = static_cast<uint8_t>(kDecodeKeys[i]);
    }
    stream_ = std::make_unique<orvo::devserver::PacketStream>(wire);
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(ServerProcess::Get().Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      throw std::runtime_error("raw connect failed");
    }
    const int on = 1;
    // Without this, Nagle's algorithm could hold back a small packet until earlier data is
    // acknowledged, and the baseline would measure that wait.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    in_.reserve(1 << 20);
  }
  ~RawRun() { close(fd_); }

  void Pipeline(int count, int window) {
    int64_t sent = 0;
    int64_t received = 0;
    // The inner loop leaves at least one packet unanswered whenever ReadSome is reached, so its
    // blocking read has an answer to wait for.
    while (received < count) {
      while (sent < count && sent - received < window) {
        out_.clear();
        stream_->Encode(1, body_, out_);
        WriteAll(out_);
        ++sent;
      }
      received += ReadSome();
    }
  }
  int64_t RoundTrip() {
    const auto start = std::chrono::steady_clock::now();
    out_.clear();
    stream_->Encode(1, body_, out_);
    WriteAll(out_);
    // A read may bring just part of the answer. ReadSome then returns 0 and keeps the bytes, and
    // the next read completes the packet.
    while (ReadSome() == 0) {
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                start)
        .count();
  }

 private:
  void WriteAll(const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    // write may take fewer bytes than offered, so the rest is sent from where it stopped.
    while (at < bytes.size()) {
      const ssize_t n = write(fd_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) throw std::runtime_error("raw write failed");
      at += static_cast<size_t>(n);
    }
  }
  // Appends up to 65536 bytes behind the partial packet left by the previous call, then counts the
  // whole packets and drops the bytes they used. If Cut moves offset to 200 of 230 bytes, the last
  // 30 move to the front for the next call. End of stream counts as a failure.
  int ReadSome() {
    const size_t at = in_.size();
    in_.resize(at + 65536);
    const ssize_t n = read(fd_, in_.data() + at, 65536);
    if (n <= 0) throw std::runtime_error("raw read failed");
    in_.resize(at + static_cast<size_t>(n));
    int packets = 0;
    size_t offset = 0;
    stream_->Cut(in_, offset, [&](uint16_t, std::span<const uint8_t>) { ++packets; });
    in_.erase(in_.begin(), in_.begin() + static_cast<long>(offset));
    return packets;
  }

  int fd_ = -1;
  std::unique_ptr<orvo::devserver::PacketStream> stream_;
  std::vector<uint8_t> body_ = std::vector<uint8_t>(kBody, 0x42);
  std::vector<uint8_t> out_;
  std::vector<uint8_t> in_;
};

void PipelinedSubject(benchmark::State& state) {
  // Connecting happens here, before the loop, and stays out of the timing.
  ClientRun run;
  for (auto _ : state)
    run.Pipeline(kPackets, kWindow);
  state.SetItemsProcessed(state.iterations() * kPackets);
}

void PipelinedBaseline(benchmark::State& state) {
  RawRun run;
  for (auto _ : state)
    run.Pipeline(kPackets, kWindow);
  state.SetItemsProcessed(state.iterations() * kPackets);
}

// Shared by both clients, so they go through the same warm-up, sample count and median; Run needs
// just a default constructor and RoundTrip.
template <class Run>
void RoundTrips(benchmark::State& state) {
  Run run;
  std::vector<int64_t> samples;
  for (int i = 0; i < 1000; ++i)
    run.RoundTrip();  // warm up
  for (auto _ : state) {
    samples.clear();
    for (int i = 0; i < 20000; ++i)
      samples.push_back(run.RoundTrip());
  }
  // Puts the median in place without sorting the rest: of 20,000 samples, the one at index 10,000.
  // The samples are nanoseconds, so 25,000 is reported as 25 in p50_us.
  std::nth_element(samples.begin(), samples.begin() + static_cast<long>(samples.size() / 2),
                   samples.end());
  state.counters["metric"] = static_cast<double>(samples[samples.size() / 2]);
  state.counters["p50_us"] = static_cast<double>(samples[samples.size() / 2]) / 1000.0;
}

void AllocationsPerPacket(benchmark::State& state) {
  ClientRun run;
  // Steady state: the pools and lists have grown once to what more packets in flight than are
  // measured need (and fewer than the byte-array pool keeps, 500), so every array comes back.
  constexpr int kPooledWindow = 128;
  run.Pipeline(200000, kWindow);
  uint64_t counted = 0;
  int64_t packets = 0;
  for (auto _ : state) {
    // Counting is on just around Pipeline, which keeps the allocations of the benchmark loop
    // itself out of the figure.
    allocations = 0;
    countAllocations = true;
    run.Pipeline(20000, kPooledWindow);
    countAllocations = false;
    counted += allocations.load();
    packets += 20000;
  }
  // Averaged over all iterations: three of them make 60,000 packets, so 600 allocations would give
  // 0.01.
  state.counters["VALUE net.allocs_per_packet"] =
      static_cast<double>(counted) / static_cast<double>(packets);
}

// CPU time the whole process spends while a connection sits idle for a second.
void IdleCpu(benchmark::State& state) {
  ClientRun run;
  double cpuMs = 0;
  for (auto _ : state) {
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_SELF, &before);
    // The client is not ticked meanwhile, so what is measured is the work done while this thread
    // sleeps.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    getrusage(RUSAGE_SELF, &after);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    // User and system time are added up. The value is overwritten by each iteration, which fits
    // the single iteration registered below.
    cpuMs = ms(after.ru_utime) - ms(before.ru_utime) + ms(after.ru_stime) - ms(before.ru_stime);
  }
  state.counters["VALUE net.idle_cpu_ms_per_s"] = cpuMs;
}

// Wall time is used because the raw client blocks in read and the server works in another process,
// neither of which shows in this thread's CPU time.
BENCHMARK(PipelinedSubject)
    ->Name("net.pipelined/subject")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PipelinedBaseline)
    ->Name("net.pipelined/baseline")
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrips<ClientRun>)
    ->Name("net.rtt_p50/subject")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RoundTrips<RawRun>)
    ->Name("net.rtt_p50/baseline")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AllocationsPerPacket)->Name("net.allocs_per_packet")->Iterations(3)->UseRealTime();
BENCHMARK(IdleCpu)->Name("net.idle_cpu")->Iterations(1)->UseRealTime();

}  // namespace
