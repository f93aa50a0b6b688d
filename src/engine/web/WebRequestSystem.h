#pragma once
#include <memory>
#include <unordered_set>

namespace engine {

class Player;
class WebRequest;

// The transfers of one Player: a single transfer-library multi handle that carries every web
// request in flight at once and is polled once per frame, in the Player's input phase, on the
// main thread. Made on first use by WebRequest::Send; it lives as long as its Player or its
// last request, whichever is longer. Main thread only.
class WebRequestSystem {
 public:
  // The system of the current Player, made (and hooked into its frames) on first use. Throws
  // std::logic_error when no Player exists.
  static std::shared_ptr<WebRequestSystem> Current();

  WebRequestSystem();
  ~WebRequestSystem();
  WebRequestSystem(const WebRequestSystem&) = delete;
  WebRequestSystem& operator=(const WebRequestSystem&) = delete;

  // Moves every transfer forward without blocking and completes the requests that ended.
  void Poll();
  // Blocks until a transfer has something to do or timeoutMs passes, so that frame loops
  // without a frame rate (tools, tests, benchmarks) need not spin. Does not poll.
  void Wait(int timeoutMs);
  size_t InFlight() const { return active_.size(); }

 private:
  friend class WebRequest;
  struct Multi;
  // Called by a request as it is sent, and as it ends, is aborted or is destroyed.
  void Add(WebRequest& request);
  void Remove(WebRequest& request);

  std::unique_ptr<Multi> multi_;
  std::unordered_set<WebRequest*> active_;
};

}  // namespace engine
