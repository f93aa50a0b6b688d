#pragma once
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "engine/player/Player.h"

namespace engine {

// The listeners of a widget event, called in the order they were added. Adding or removing
// during a call applies from the next one; an exception that escapes a listener is reported
// through the Player (as `what`) and the others still run. Main thread only.
template <class... A>
class ListenerList {
 public:
  using Listener = std::function<void(A...)>;

  explicit ListenerList(std::string_view what) : what_(what) {}

  // Returns an id for Remove.
  int Add(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  // False when no listener has the id.
  bool Remove(int id) {
    return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
  }
  void Clear() { listeners_.clear(); }
  int Count() const { return static_cast<int>(listeners_.size()); }

  void Invoke(const A&... args) const {
    const std::vector<Entry> listeners = listeners_;  // the listeners of this call
    for (const Entry& e : listeners) {
      if (!e.listener) continue;
      try {
        e.listener(args...);
      } catch (const std::exception& error) {
        if (Player* player = Player::Current()) player->ReportException(what_, error);
      }
    }
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  std::string_view what_;
  int nextId_ = 1;
};

}  // namespace engine
