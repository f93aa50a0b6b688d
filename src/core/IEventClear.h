#pragma once

namespace Orvo {

// A component that holds script callbacks: Clear drops every one of them. A window calls it on
// its whole subtree when it is closed.
class IEventClear {
 public:
  virtual ~IEventClear() = default;
  virtual void Clear() = 0;
};

}  // namespace Orvo
