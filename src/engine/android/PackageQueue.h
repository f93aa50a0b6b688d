#pragma once
#include <functional>
#include <vector>

namespace engine {

class Player;

// Reports of a phone package (finished loads), delivered on the main thread at the next frame's
// input phase of the Player that was current when the queue was made, never inside the call
// that caused them. Main thread only.
class PackageQueue {
 public:
  PackageQueue();
  ~PackageQueue();
  PackageQueue(const PackageQueue&) = delete;
  PackageQueue& operator=(const PackageQueue&) = delete;

  void Post(std::function<void()> report);
  // Delivers what was posted before this call (reports posted while delivering wait a frame).
  void Deliver();
  size_t Pending() const { return pending_.size(); }

 private:
  Player* player_ = nullptr;
  int hook_ = 0;
  std::vector<std::function<void()>> pending_;
};

}  // namespace engine
