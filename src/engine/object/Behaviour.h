#pragma once
#include <cstdint>
#include <exception>
#include <vector>

#include "engine/object/Component.h"
#include "engine/object/Lifecycle.h"

namespace engine {

class Player;
class Routine;
class RoutineHandle;

// A component with an enabled flag and the lifecycle hooks of Lifecycle.h. It can host routines
// (Routine.h), which stop when the behaviour is destroyed.
class Behaviour : public Component, public LifecycleHooks {
 public:
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Enabled and its object active in the hierarchy (the hooks see this as "live").
  bool IsActiveAndEnabled() const { return live_; }

  // Runs the routine at once up to its first wait; it then resumes on the engine's schedule.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

 protected:
  Behaviour() : Component(ObjectKind::Behaviour) {}
  void Teardown() override;

 private:
  friend class GameObject;
  friend class Player;
  friend class TeardownBatch;

 public:
  // Engine internals: the hooks by name, for the Player's passes.
  enum class Hook {
    Awake,
    OnEnable,
    Start,
    FixedUpdate,
    Update,
    LateUpdate,
    OnDisable,
    OnDestroy,
    Pause,
    Focus,
    Quit
  };
  // The per-frame hooks the Player calls on this behaviour (OverridesFrameHooks bits); all of
  // them unless the creator knows its type.
  void SetFrameHooks(unsigned mask) { frameHooks_ = static_cast<uint8_t>(mask); }

 private:
  // Calls one hook; an exception is reported by the Player, never propagated.
  void Call(Hook hook, bool flag = false);
  // The same for a per-frame hook, without the dispatch on the hook (the Player's passes).
  template <Hook H>
  void CallFrameHook() {
    try {
      if constexpr (H == Hook::FixedUpdate) {
        FixedUpdate();
      } else if constexpr (H == Hook::Update) {
        Update();
      } else {
        static_assert(H == Hook::LateUpdate);
        LateUpdate();
      }
    } catch (const std::exception& e) {
      ReportHookError(H, e);
    }
  }
  void ReportHookError(Hook hook, const std::exception& error);
  // Called by the owner object as its hierarchy state changes.
  void Wake();
  void Refresh();
  void Kill();

  bool enabled_ = true;
  bool awake_ = false;
  bool live_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool registered_ = false;
  uint8_t frameHooks_ = 7;
  // Where the Player's per-frame lists hold this behaviour (-1: not listed).
  Player* player_ = nullptr;
  int32_t frameSlots_[3] = {-1, -1, -1};
};

}  // namespace engine
