#pragma once
#include <chrono>
#include <memory>

namespace engine {

// Where the Player's time comes from. BeginFrame is called once at the start of every frame and
// returns the unscaled time since the previous frame began.
class Clock {
 public:
  virtual ~Clock() = default;
  // targetStep: seconds per frame wanted by the target frame rate (0 for as fast as possible).
  virtual double BeginFrame(double targetStep) = 0;
  // Seconds since the clock was made (real time since start-up for the engine).
  virtual double Elapsed() const = 0;
};

// Wall-clock time, paced: BeginFrame sleeps until the target step has passed since the last
// frame began. The first frame has no predecessor: it reports the target step, or
// kUnpacedFirstStep when frames are not paced, never 0 (so 1 / deltaTime is safe).
class RealClock final : public Clock {
 public:
  static constexpr double kUnpacedFirstStep = 1.0 / 30;
  RealClock();
  double BeginFrame(double targetStep) override;
  double Elapsed() const override;

 private:
  using SteadyClock = std::chrono::steady_clock;
  SteadyClock::time_point start_;
  SteadyClock::time_point lastFrame_;
  bool first_ = true;
};

// Virtual time: every frame advances by a fixed step; nothing ever sleeps. Runs are repeatable.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(double step) : step_(step) {}
  double BeginFrame(double /*targetStep*/) override {
    elapsed_ += step_;
    return step_;
  }
  double Elapsed() const override { return elapsed_; }
  double Step() const { return step_; }

 private:
  double step_;
  double elapsed_ = 0;
};

}  // namespace engine
