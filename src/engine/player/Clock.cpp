#include "engine/player/Clock.h"

#include <thread>

namespace engine {

RealClock::RealClock() : start_(SteadyClock::now()), lastFrame_(start_) {}

double RealClock::BeginFrame(double targetStep) {
  if (first_) {
    // The first frame has no predecessor: report one frame of the target rate, as a frame that
    // just ran on time would.
    first_ = false;
    lastFrame_ = SteadyClock::now();
    return targetStep > 0 ? targetStep : kUnpacedFirstStep;
  }
  if (targetStep > 0) {
    const auto deadline = lastFrame_ + std::chrono::duration_cast<SteadyClock::duration>(
                                           std::chrono::duration<double>(targetStep));
    std::this_thread::sleep_until(deadline);
  }
  const auto now = SteadyClock::now();
  const double step = std::chrono::duration<double>(now - lastFrame_).count();
  lastFrame_ = now;
  return step;
}

double RealClock::Elapsed() const {
  return std::chrono::duration<double>(SteadyClock::now() - start_).count();
}

}  // namespace engine
