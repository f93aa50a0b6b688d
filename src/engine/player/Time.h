#pragma once
#include <cstdint>

namespace engine {

// The Player's time values, as the frame loop updates them.
struct TimeState {
  double time = 0;               // scaled game time, including this frame's step
  double unscaledTime = 0;
  double deltaTime = 0;          // scaled step of this frame (the physics step inside FixedUpdate)
  double unscaledDeltaTime = 0;
  double timeScale = 1;
  double fixedDeltaTime = 0.02;  // physics step
  double fixedTime = 0;
  double maximumDeltaTime = 1.0 / 3.0;  // longest step one frame may take into account
  int64_t frameCount = 0;        // frames begun since start
  bool inFixedStep = false;
};

// Read and set the running Player's time. Main thread only.
class Time {
 public:
  static double DeltaTime();
  static double UnscaledDeltaTime();
  static double GameTime();
  static double UnscaledTime();
  static double TimeScale();
  // Negative scales are clamped to 0.
  static void SetTimeScale(double scale);
  static double FixedDeltaTime();
  // Non-positive steps are refused (std::invalid_argument).
  static void SetFixedDeltaTime(double step);
  static double FixedTime();
  static double RealtimeSinceStartup();
  static int64_t FrameCount();
};

}  // namespace engine
