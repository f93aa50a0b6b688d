#pragma once
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {
class Player;
}

namespace orvo::test {

// Runs frames until done() holds, waiting on the web transfers between frames; false when a
// generous wall-clock bound passes first (it only keeps a broken build from hanging).
bool FramesUntil(engine::Player& player, const std::function<bool()>& done);

// An HTTP server on 127.0.0.1 and an ephemeral port, for tests and benchmarks of the web
// request. Routes:
//   GET  /hello          200 "hello, world"
//   GET  /empty          200 with an empty body
//   GET  /status/<n>     status n with the body "page <n>"
//   GET  /redirect       302 to /hello
//   GET  /gate/<name>    holds the answer until Open(name) (or the server stops), then 200 <name>
//   GET  /stall          sends its headers and one byte, then nothing until the server stops
//   GET  /delay/<ms>     answers "ok" after ms milliseconds (a stand-in for network latency)
//   POST /echo           200 with the request body
// Every request is recorded as it arrives. Each connection carries one request, so that a
// waiting answer never holds a worker thread for a kept-alive connection.
class LocalServer {
 public:
  struct Received {
    std::string method;
    std::string path;
    std::string body;
    httplib::Headers headers;
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
  };

  // Starts serving with this many worker threads; throws when it cannot.
  explicit LocalServer(int threads = 16);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }
  std::string Url(std::string_view path) const;

  // Lets the answers waiting on /gate/<name> (and later ones) go out.
  void Open(const std::string& name);
  // Names of the gates whose answer has been written, in the order written.
  std::vector<std::string> Passed() const;
  std::vector<Received> Requests() const;

 private:
  void Route();
  void Record(const httplib::Request& request);
  // Waits until the gate is open or the server stops; false when it stopped.
  bool AwaitGate(const std::string& name);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string> open_;
  std::vector<std::string> passed_;
  std::vector<Received> requests_;
  bool stopping_ = false;
};

// A local port on which nothing listens (connections to it are refused) for as long as the
// object lives: the port is bound but never listened on, so no one else can take it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

}  // namespace orvo::test
