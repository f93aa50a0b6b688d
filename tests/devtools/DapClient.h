/*
 * Speaks the Debug Adapter Protocol over one loopback TCP socket, with blocking calls and no
 * thread of its own. Request and Event both pull messages from Next, which cuts them out of the
 * bytes gathered in pending_. Whatever arrives while a caller waits for something else goes to
 * events_, where Event looks first, so an event sent ahead of a response is not lost. Timeouts and
 * failed responses are recorded as test failures, not thrown.
 */
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

namespace orvo::test {

// A client of the Debug Adapter Protocol as an editor speaks it, for tests: requests are
// answered in order; events are kept until asked for. Every wait has a deadline.
class DapClient {
 public:
  using Message = std::shared_ptr<rapidjson::Document>;

  explicit DapClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~DapClient() { close(fd_); }
  bool Connected() const { return connected_; }

  // Sends a request with `arguments` (JSON object text) and returns its response.
  Message Request(const std::string& command, const std::string& arguments = "{}") {
    const int seq = seq_++;
    const std::string json = "{\"seq\":" + std::to_string(seq) +
                             ",\"type\":\"request\",\"command\":\"" + command +
                             "\",\"arguments\":" + arguments + "}";
    // The length counts the bytes of the JSON alone: a first request of "attach" without arguments
    // gives 60.
    const std::string frame = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
    // Without MSG_NOSIGNAL, writing after the program has gone would kill the whole test run with
    // SIGPIPE.
    send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
    for (;;) {
      Message m = Next();
      if (!m) {
        ADD_FAILURE() << "no response to " << command;
        // An empty document is a JSON null, so callers need no pointer check; Body reports it as a
        // failed request.
        return std::make_shared<rapidjson::Document>();
      }
      if (Is(*m, "type", "response") && (*m)["request_seq"].GetInt() == seq) return m;
      events_.push_back(m);
    }
  }
  // The body of a successful response (a failed one is a test failure).
  const rapidjson::Value& Body(const Message& response) {
    // The returned reference points into the response's document, so the caller must keep the
    // Message in a variable for as long as it reads the body.
    static const rapidjson::Value kNull;
    if (!response->IsObject() || !(*response)["success"].GetBool()) {
      ADD_FAILURE() << "request failed: " << Text(*response);
      return kNull;
    }
    return (*response)["body"];
  }
  // The next event named `name` (earlier other events are kept).
  Message Event(const std::string& name) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if (Is(**it, "event", name.c_str())) {
        Message m = *it;
        events_.erase(it);
        return m;
      }
    }
    for (;;) {
      Message m = Next();
      if (!m) {
        ADD_FAILURE() << "no " << name << " event";
        return nullptr;
      }
      if (Is(*m, "event", name.c_str())) return m;
      events_.push_back(m);
    }
  }

  static std::string Text(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    v.Accept(w);
    return buffer.GetString();
  }

 private:
  // Checks presence and type first, because rapidjson asserts on a missing member or a wrong type.
  static bool Is(const rapidjson::Value& m, const char* key, const char* value) {
    return m.IsObject() && m.HasMember(key) && m[key].IsString() &&
           std::string(m[key].GetString()) == value;
  }

  // The next message, or null after the deadline.
  Message Next() {
    // The time runs per message, and a closed or failing socket gives null at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      const size_t end = pending_.find("\r\n\r\n");
      if (end != std::string::npos) {
        // stoul skips the space and stops at the line end. For "Content-Length: 60", end is 18,
        // the body starts at 22 and 82 bytes are erased; a partial body stays for the next recv.
        const size_t length = std::stoul(pending_.substr(pending_.find(':') + 1, end));
        if (pending_.size() >= end + 4 + length) {
          auto m = std::make_shared<rapidjson::Document>();
          m->Parse(pending_.substr(end + 4, length).c_str());
          pending_.erase(0, end + 4 + length);
          return m;
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return nullptr;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return nullptr;
      char buffer[65536];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return nullptr;
      pending_.append(buffer, static_cast<size_t>(n));
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  int seq_ = 1;
  std::string pending_;
  std::deque<Message> events_;
};

}  // namespace orvo::test
