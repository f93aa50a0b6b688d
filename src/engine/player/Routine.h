#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/player/AsyncOperation.h"

namespace engine {

// Awaitables of a routine. A routine is a C++20 coroutine returning Routine, hosted on a
// Behaviour (Behaviour::StartRoutine); it stops when its host is destroyed.
struct NextFrame {};   // resume after the Updates of the next frame
struct EndOfFrame {};  // resume at the end of this frame (after rendering)
struct WaitSeconds {   // resume once this much scaled game time has passed
  double seconds;
};
struct WaitUntil {  // resume on the first later frame where the condition holds
  std::function<bool()> condition;
};
// co_await std::shared_ptr<AsyncOperation>: resume once the operation is done.
// co_await Routine: run it as a child on the same host and resume when it ends.

class Routine;

namespace detail {

struct RoutineWait {
  enum class Kind { None, NextFrame, EndOfFrame, Seconds, Condition, Async, Child };
  Kind kind = Kind::None;
  int64_t frame = 0;
  double until = 0;
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
  uint64_t child = 0;
};

struct RoutinePromise;
using RoutineCoroutine = std::coroutine_handle<RoutinePromise>;

// Records a wait on the promise; the scheduler resumes the coroutine when it is satisfied.
struct RoutineAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(RoutineCoroutine handle) noexcept;
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  std::unique_ptr<Routine> child;
  bool await_ready() const noexcept { return false; }
  bool await_suspend(RoutineCoroutine handle);
  void await_resume() const noexcept {}
};

struct RoutinePromise {
  RoutineWait wait;
  std::exception_ptr error;
  uint64_t id = 0;

  Routine get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept { error = std::current_exception(); }

  RoutineAwaiter await_transform(NextFrame) const;
  RoutineAwaiter await_transform(EndOfFrame) const;
  RoutineAwaiter await_transform(WaitSeconds w) const;
  RoutineAwaiter await_transform(WaitUntil w) const;
  RoutineAwaiter await_transform(std::shared_ptr<AsyncOperation> operation) const;
  ChildAwaiter await_transform(Routine&& child) const;
};

}  // namespace detail

// The return type of a routine. Owns the coroutine until it is started on a host.
class Routine {
 public:
  using promise_type = detail::RoutinePromise;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  // Hands the coroutine over to the scheduler.
  detail::RoutineCoroutine Release() { return std::exchange(handle_, {}); }

 private:
  friend struct detail::RoutinePromise;
  explicit Routine(detail::RoutineCoroutine handle) : handle_(handle) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  detail::RoutineCoroutine handle_;
};

// Identifies a started routine. Done once it has finished, failed or been stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(uint64_t id) : id_(id) {}
  uint64_t Id() const { return id_; }
  // Asks the running Player's scheduler; a handle of no routine, or of one whose Player is
  // gone, is done.
  bool IsDone() const;

 private:
  uint64_t id_ = 0;
};

}  // namespace engine
