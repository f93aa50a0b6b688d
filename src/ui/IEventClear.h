#pragma once

namespace Orvo {

// A component that holds script callbacks: Clear drops every one of them, so that a closed
// window keeps no script function alive. Found with typed component searches. Main thread only.
class IEventClear {
 public:
  virtual ~IEventClear() = default;
  virtual void Clear() = 0;
};

}  // namespace Orvo
