#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/player/Player.h"

namespace engine {

// The listeners of a widget event, called in the order they were added. Adding or removing
// during a call applies from the next one; an exception that escapes a listener is reported
// through the Player (as `what`) and the others still run. A call allocates nothing: listeners
// added during it wait in a side list, and removed ones are only marked (with the last call
// that still sees them) until the outermost call ends, so the list a call walks never moves
// and no listener is freed while it may be running. Main thread only.
template <class... A>
class ListenerList {
 public:
  using Listener = std::function<void(A...)>;

  explicit ListenerList(std::string_view what) : what_(what) {}

  // Returns an id for Remove.
  int Add(Listener listener) {
    const int id = nextId_++;
    (depth_ > 0 ? added_ : listeners_).push_back({id, std::move(listener)});
    return id;
  }
  // False when no listener has the id.
  bool Remove(int id) {
    if (std::erase_if(added_, [id](const Entry& e) { return e.id == id; }) > 0) return true;
    if (depth_ == 0)
      return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
    for (Entry& e : listeners_) {
      if (e.id == id && e.removedAfter == 0) {
        e.removedAfter = serial_;
        return true;
      }
    }
    return false;
  }
  void Clear() {
    added_.clear();
    if (depth_ == 0) {
      listeners_.clear();
      return;
    }
    for (Entry& e : listeners_)
      if (e.removedAfter == 0) e.removedAfter = serial_;
  }
  int Count() const {
    int n = static_cast<int>(added_.size());
    for (const Entry& e : listeners_)
      n += e.removedAfter == 0 ? 1 : 0;
    return n;
  }

  void Invoke(const A&... args) const {
    ++depth_;
    const uint64_t serial = ++serial_;
    const size_t count = listeners_.size();  // the listeners of this call
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = listeners_[i];
      if ((e.removedAfter != 0 && e.removedAfter < serial) || !e.listener) continue;
      try {
        e.listener(args...);
      } catch (const std::exception& error) {
        if (Player* player = Player::Current()) player->ReportException(what_, error);
      }
    }
    if (--depth_ == 0) Settle();
  }

 private:
  struct Entry {
    int id;
    Listener listener;
    uint64_t removedAfter = 0;  // removed during a call: the last call that still runs it
  };
  // After the outermost call: drop what was removed, append what was added.
  void Settle() const {
    std::erase_if(listeners_, [](const Entry& e) { return e.removedAfter != 0; });
    for (Entry& e : added_)
      listeners_.push_back(std::move(e));
    added_.clear();
  }

  mutable std::vector<Entry> listeners_;
  mutable std::vector<Entry> added_;
  mutable int depth_ = 0;
  mutable uint64_t serial_ = 0;
  std::string_view what_;
  int nextId_ = 1;
};

}  // namespace engine
