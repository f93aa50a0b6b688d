#pragma once
#include <cstdint>
#include <utility>

#include "engine/object/Behaviour.h"
#include "lua/Callback.h"
#include "ui/IEventClear.h"

namespace Orvo {

// What every pointer listener shares: one script callback, called with the listener's id first,
// so that one script function can serve many widgets. A listener without a callback ignores
// events (its own state still changes). Clear, RemoveEvent and destruction drop the callback.
// Main thread only.
template <class... A>
class PointerListener : public engine::Behaviour, public IEventClear {
 public:
  using Event = Callback<int32_t, A...>;

  Event forLuaEvent;
  int32_t id = 0;

  // Replaces the callback.
  void RegisterEvent(Event callback) { forLuaEvent = std::move(callback); }
  void RemoveEvent() { forLuaEvent.Reset(); }
  void Clear() override { forLuaEvent.Reset(); }
  void SetId(int32_t value) { id = value; }

 protected:
  // Calls through a copy: the script may replace or clear the callback, or destroy the
  // listener, while it runs.
  void Raise(const A&... args) {
    if (!forLuaEvent) return;
    const Event callback = forLuaEvent;
    callback(id, args...);
  }
  void OnDestroy() override { forLuaEvent.Reset(); }
};

}  // namespace Orvo
