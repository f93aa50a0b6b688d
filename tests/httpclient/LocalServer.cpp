/*
 * Runs an HTTP server on a loopback port whose answers a test can hold back, and supplies a frame
 * loop for waiting on transfers and a port that refuses connections. The constructor registers the
 * routes, binds, then serves from its own thread, while handlers run on worker threads. Handlers
 * and the test share the recorded requests, the gate names and the stopping flag under one mutex,
 * and a condition variable wakes handlers held at a gate. Shutdown must raise the flag before
 * stopping the server, or a held handler would keep the join from returning.
 */
#include "httpclient/LocalServer.h"

#include "engine/player/Player.h"
#include "engine/web/WebRequestSystem.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace orvo::test {

// The condition is tested before the deadline, so one that already holds runs no frame, and one
// met by the last frame still counts.
bool FramesUntil(engine::Player& player, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    player.Step();
    engine::WebRequestSystem::Current()->Wait(20);
  }
  return true;
}

// Names match without regard to case, as the library's header map does. A missing header and an
// empty one both give an empty string; HasHeader tells them apart.
std::string LocalServer::Received::Header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

LocalServer::LocalServer(int threads) {
  server_.new_task_queue = [threads] {
    // The library takes ownership of the raw pointer it gets here, hence the release.
    return std::make_unique<httplib::ThreadPool>(static_cast<size_t>(threads)).release();
  };
  server_.set_keep_alive_max_count(1);
  int listening = -1;
  // Setting this callback replaces the library's default options, so they are applied by hand. The
  // captured local is still alive when it is written, because the socket is created inside
  // bind_to_any_port below.
  server_.set_socket_options([&listening](socket_t socket) {
    httplib::default_socket_options(socket);
    listening = socket;
  });
  Route();
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  // The library listens with a backlog of 5, which drops connections when many arrive at once
  // (the client then retries after a second); listening again only raises the backlog.
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  // The port is bound before the thread starts, so its number is already known here. The loop
  // below returns only when the server is running, so the destructor's stop() has a running server
  // to act on.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server_.is_running()) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("test server: not up");
    std::this_thread::yield();
  }
}

LocalServer::~LocalServer() {
  {
    // Changing the flag under the lock keeps a handler from missing the wake-up between testing
    // its condition and going to sleep.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_.stop();
  thread_.join();
}

std::string LocalServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void LocalServer::Open(const std::string& name) {
  {
    const std::lock_guard lock(mutex_);
    open_.insert(name);
  }
  // Handlers may be waiting on different names, so all are woken and each tests its own again.
  changed_.notify_all();
}

std::vector<std::string> LocalServer::Passed() const {
  const std::lock_guard lock(mutex_);
  return passed_;
}

// Returns a copy, so the caller can go through it while handlers append more.
std::vector<LocalServer::Received> LocalServer::Requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

void LocalServer::Record(const httplib::Request& request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back({request.method, request.path, request.body, request.headers});
}

// The wait gives up the mutex while it sleeps, so other handlers can still record. Stopping wins
// over an open gate: the result is then false.
bool LocalServer::AwaitGate(const std::string& name) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return stopping_ || open_.count(name) != 0; });
  return !stopping_;
}

void LocalServer::Route() {
  using httplib::Request;
  using httplib::Response;
  server_.Get("/hello", [this](const Request& request, Response& response) {
    Record(request);
    response.set_content("hello, world", "text/plain");
  });
  server_.Get("/empty", [this](const Request& request, Response& response) {
    Record(request);
    response.set_content("", "text/plain");
  });
  server_.Get(R"(/status/(\d+))", [this](const Request& request, Response& response) {
    Record(request);
    response.status = std::stoi(request.matches[1]);
    response.set_content("page " + std::string(request.matches[1]), "text/plain");
  });
  server_.Get("/redirect", [this](const Request& request, Response& response) {
    Record(request);
    response.set_redirect("/hello");
  });
  server_.Get(R"(/gate/(\w+))", [this](const Request& request, Response& response) {
    Record(request);
    const std::string name = request.matches[1];
    if (!AwaitGate(name)) return;
    response.set_content(name, "text/plain");
    // The mutex is not recursive; it can be taken here because Record and AwaitGate have released
    // it by the time they return.
    const std::lock_guard lock(mutex_);
    passed_.push_back(name);
  });
  server_.Get("/stall", [this](const Request& request, Response& response) {
    Record(request);
    // The library calls the provider again until done() is called, passing the bytes written so
    // far: at offset 0 it sends "x", and at offset 1 it blocks.
    response.set_chunked_content_provider(
        "text/plain", [this](size_t offset, httplib::DataSink& sink) {
          if (offset == 0) return sink.write("x", 1);
          AwaitGate("\n");  // a name no route can open: waits for the server to stop
          sink.done();
          return true;
        });
  });
  // These requests are not recorded. Each one occupies a worker thread for its whole delay, so the
  // thread count limits how many overlap.
  server_.Get(R"(/delay/(\d+))", [](const Request& request, Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(request.matches[1])));
    response.set_content("ok", "text/plain");
  });
  server_.Post("/echo", [this](const Request& request, Response& response) {
    Record(request);
    response.set_content(request.body, "application/octet-stream");
  });
}

// The address asks for port 0, so the system picks a free one, and getsockname reads back which.
RefusingPort::RefusingPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("test: cannot reserve a local port");
  }
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
  if (socket_ >= 0) ::close(socket_);
}

}  // namespace orvo::test
