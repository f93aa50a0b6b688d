/*
 * Drives a behaviour through its lifecycle. Wake calls Awake if that is still due and then
 * Refresh, which compares the wanted state with live_ and calls OnEnable or OnDisable only on a
 * change. Kill winds this down, with OnDisable before OnDestroy. Hooks called here go through
 * Call, which passes a std::exception to the Player's report, and routines are handed to the
 * current Player.
 */
#include "engine/object/Behaviour.h"

#include "engine/object/GameObject.h"
#include "engine/player/Player.h"

namespace engine {

void Behaviour::Call(Hook hook, bool flag) {
  try {
    switch (hook) {
      case Hook::Awake:
        Awake();
        break;
      case Hook::OnEnable:
        OnEnable();
        break;
      case Hook::Start:
        Start();
        break;
      case Hook::FixedUpdate:
        FixedUpdate();
        break;
      case Hook::Update:
        Update();
        break;
      case Hook::LateUpdate:
        LateUpdate();
        break;
      case Hook::OnDisable:
        OnDisable();
        break;
      case Hook::OnDestroy:
        OnDestroy();
        break;
      case Hook::Pause:
        OnApplicationPause(flag);
        break;
      case Hook::Focus:
        OnApplicationFocus(flag);
        break;
      case Hook::Quit:
        OnApplicationQuit();
        break;
    }
  } catch (const std::exception& e) {
    ReportHookError(hook, e);
  }
}

void Behaviour::ReportHookError(Hook hook, const std::exception& error) {
  // Indexed by the Hook value, so the order must match the enum.
  static constexpr const char* kNames[] = {"Awake",
                                           "OnEnable",
                                           "Start",
                                           "FixedUpdate",
                                           "Update",
                                           "LateUpdate",
                                           "OnDisable",
                                           "OnDestroy",
                                           "OnApplicationPause",
                                           "OnApplicationFocus",
                                           "OnApplicationQuit"};
  Player::Current()->ReportException(
      std::string(kNames[static_cast<int>(hook)]) + " of '" + ObjectName() + "'", error);
}

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before Wake only the flag is stored; the Refresh at the end of Wake then acts on it.
  if (awake_) Refresh();
}

void Behaviour::Wake() {
  if (!awake_) {
    // Set before the hook, so that waking again from inside Awake does not run it twice.
    awake_ = true;
    Player::Current()->RegisterBehaviour(*this);
    Call(Hook::Awake);
  }
  Refresh();
}

void Behaviour::Refresh() {
  const GameObject* object = GetGameObject();
  const bool live = awake_ && enabled_ && object != nullptr && object->ActiveInHierarchy();
  if (live == live_) return;
  // Stored before the hook, so an OnEnable that disables its own behaviour re-enters Refresh and
  // gets OnDisable at once.
  live_ = live;
  if (live) {
    // Toggling repeatedly before Start has run must not queue it twice.
    if (!started_ && !startQueued_) {
      startQueued_ = true;
      Player::Current()->QueueStart(*this);
    }
    Call(Hook::OnEnable);
  } else {
    Call(Hook::OnDisable);
  }
}

void Behaviour::Kill() {
  if (live_) {
    live_ = false;
    Call(Hook::OnDisable);
  }
  if (awake_) {
    // Cleared first, so SetEnabled inside OnDestroy changes only the flag and cannot bring the
    // behaviour back to life.
    awake_ = false;
    Call(Hook::OnDestroy);
  }
  if (player_ != nullptr) player_->UnlistBehaviour(*this);
  // Comes last so that routines started by OnDisable or OnDestroy are stopped too.
  StopAllRoutines();
}

void Behaviour::Teardown() {
  Kill();
  Component::Teardown();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  return Player::Current()->Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  Player::Current()->Routines().Stop(handle.Id());
}

void Behaviour::StopAllRoutines() {
  // Without a current Player this does nothing, whereas StartRoutine and StopRoutine need one.
  if (Player* player = Player::Current()) player->Routines().StopAll(*this);
}

}  // namespace engine
