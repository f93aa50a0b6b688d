#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct lua_State;

namespace orvo::lua {

// What references need of their state, shared with them so that they can be dropped on any
// thread and outlive the state: the queue of releases for the next tick, and the live
// references with their holders' labels (the leak checker's view).
class StateCore {
 public:
  // Main thread only; null once the state is closed.
  lua_State* L = nullptr;
  // The Lua thread calls from C++ run on (its first stack slot holds their message handler),
  // and how many of those calls are running; main thread only.
  lua_State* caller = nullptr;
  int callDepth = 0;

  void Held(int ref) {
    std::lock_guard lock(mutex_);
    held_.emplace(ref, std::string());
  }
  void Label(int ref, std::string label) {
    std::lock_guard lock(mutex_);
    if (auto it = held_.find(ref); it != held_.end()) it->second = std::move(label);
  }
  // Any thread.
  void Release(int ref) {
    std::lock_guard lock(mutex_);
    held_.erase(ref);
    if (open_) pending_.push_back(ref);
  }
  std::vector<int> TakePending() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
  }
  size_t HeldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
  }
  std::unordered_map<int, std::string> HeldRefs() const {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void Close() {
    std::lock_guard lock(mutex_);
    open_ = false;
    pending_.clear();
    held_.clear();
    L = nullptr;
    caller = nullptr;
  }

 private:
  mutable std::mutex mutex_;
  bool open_ = true;
  std::vector<int> pending_;
  std::unordered_map<int, std::string> held_;
};

}  // namespace orvo::lua
