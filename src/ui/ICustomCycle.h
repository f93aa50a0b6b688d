#pragma once

namespace Orvo {

// A component that takes part in a window's placement: the window calls AttachToParent on every
// implementing component of its subtree (inactive ones included) when it is placed under a
// parent, and RemoveFromParent when it is closed. Found with typed component searches
// (GetComponentsInChildren<ICustomCycle>). Main thread only.
class ICustomCycle {
 public:
  virtual ~ICustomCycle() = default;
  virtual void AttachToParent() = 0;
  virtual void RemoveFromParent() = 0;
};

}  // namespace Orvo
