/*
 * Turns each co_await in a routine into a RoutineWait on the coroutine's promise. An
 * await_transform overload fills in the wait, await_suspend stores it, and the scheduler later
 * decides from it when to resume. Awaiting another routine starts that child at once and suspends
 * the parent only if the child is still unfinished.
 */
#include "engine/player/Routine.h"

#include "engine/player/Player.h"

namespace engine::detail {
namespace {

// Needs a running Player: the pointer is followed unchecked, so routines can only await while one
// exists.
RoutineScheduler& Scheduler() {
  return Player::Current()->Routines();
}

RoutineAwaiter MakeWait(RoutineWait::Kind kind) {
  RoutineAwaiter awaiter;
  awaiter.wait.kind = kind;
  return awaiter;
}

}  // namespace

void RoutineAwaiter::await_suspend(RoutineCoroutine handle) noexcept {
  // Stamps the frame in which the wait begins; a NextFrame wait stamped 7 is ready from frame 8
  // on.
  wait.frame = Scheduler().CurrentFrame();
  handle.promise().wait = std::move(wait);
}

bool ChildAwaiter::await_suspend(RoutineCoroutine handle) {
  RoutinePromise& parent = handle.promise();
  const uint64_t childId = Scheduler().StartChild(parent.id, std::move(*child));
  // Returning false resumes the parent at once, as nothing would wake it later for a child that
  // has already ended.
  if (childId == 0) return false;  // finished within its first step
  parent.wait = RoutineWait{};
  parent.wait.kind = RoutineWait::Kind::Child;
  parent.wait.child = childId;
  return true;
}

Routine RoutinePromise::get_return_object() noexcept {
  return Routine(RoutineCoroutine::from_promise(*this));
}

RoutineAwaiter RoutinePromise::await_transform(NextFrame) const {
  return MakeWait(RoutineWait::Kind::NextFrame);
}

RoutineAwaiter RoutinePromise::await_transform(EndOfFrame) const {
  return MakeWait(RoutineWait::Kind::EndOfFrame);
}

RoutineAwaiter RoutinePromise::await_transform(WaitSeconds w) const {
  RoutineAwaiter awaiter = MakeWait(RoutineWait::Kind::Seconds);
  // The deadline is fixed when the wait begins: at game time 10, a wait of 2.5 seconds ends in the
  // first pass at 12.5 or later.
  awaiter.wait.until = Scheduler().CurrentTime() + w.seconds;
  return awaiter;
}

RoutineAwaiter RoutinePromise::await_transform(WaitUntil w) const {
  RoutineAwaiter awaiter = MakeWait(RoutineWait::Kind::Condition);
  awaiter.wait.condition = std::move(w.condition);
  return awaiter;
}

RoutineAwaiter RoutinePromise::await_transform(std::shared_ptr<AsyncOperation> operation) const {
  RoutineAwaiter awaiter = MakeWait(RoutineWait::Kind::Async);
  awaiter.wait.operation = std::move(operation);
  return awaiter;
}

ChildAwaiter RoutinePromise::await_transform(Routine&& child) const {
  return ChildAwaiter{std::make_unique<Routine>(std::move(child))};
}

}  // namespace engine::detail

namespace engine {

bool RoutineHandle::IsDone() const {
  Player* player = Player::Current();
  return id_ == 0 || player == nullptr || player->Routines().IsDone(id_);
}

}  // namespace engine
