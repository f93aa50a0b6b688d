#pragma once

namespace engine {
class Transform;
}

namespace Orvo {

// Walks a window's subtree: every component of the interface or type on `transform` and all
// its descendants, inactive ones included, in hierarchy order (parents before children). The
// components are collected first; one destroyed by an earlier call is skipped. A call that
// throws does not stop the walk: the first exception is rethrown after the last call. A null
// transform does nothing. Main thread only.
class OVExecuteFunc {
 public:
  // ICustomCycle::AttachToParent of every implementing component.
  static void ExecuteAttachToParent(engine::Transform* transform);
  // ICustomCycle::RemoveFromParent of every implementing component.
  static void ExecuteRemoveFromParent(engine::Transform* transform);
  // IEventClear::Clear of every implementing component.
  static void ExecuteClear(engine::Transform* transform);
  // Every OVEffect: ActiveDefault when isActive, ActiveFalse otherwise.
  static void ExecuteActive(engine::Transform* transform, bool isActive);
};

}  // namespace Orvo
