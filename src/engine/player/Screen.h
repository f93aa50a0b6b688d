#pragma once

namespace engine {

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

// The design resolution (portrait) until a window or --screen says otherwise.
struct ScreenState {
  int width = 720;
  int height = 1280;
  float dpi = 96;
  int sleepTimeout = SleepTimeout::SystemSetting;
};

// The running Player's screen. Main thread only.
class Screen {
 public:
  static int Width();
  static int Height();
  static float Dpi();
  // Non-positive sizes are refused (std::invalid_argument).
  static void SetResolution(int width, int height);
  static int GetSleepTimeout();
  static void SetSleepTimeout(int timeout);
};

}  // namespace engine
