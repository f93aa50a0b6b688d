#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/AssetSystem.h"
#include "engine/object/ObjectDB.h"
#include "engine/object/Ref.h"
#include "engine/player/Application.h"
#include "engine/player/Clock.h"
#include "engine/player/RoutineScheduler.h"
#include "engine/player/Screen.h"
#include "engine/player/Time.h"
#include "engine/scene/SceneSystem.h"

namespace engine {

class Behaviour;

// Points in a frame where subsystems without components (web requests, tweens, layout,
// rendering) do their work. The order of one frame:
//   1. pending scene loads, activations and unloads
//   2. Input: input and platform messages (application pause and focus hooks)
//   3. Start of components that have not started
//   4. FixedUpdate, once per physics step that fits into the frame
//   5. Update
//   6. routines waiting for the next frame, seconds, a condition or an operation
//   7. Tweens
//   8. LateUpdate
//   9. Layout, then Render
//  10. routines waiting for the end of the frame, then FrameEnd
//  11. queued destruction
enum class FramePhase { Input, Tweens, Layout, Render, FrameEnd };

struct PlayerSettings {
  std::unique_ptr<Clock> clock;  // default: RealClock
  ApplicationInfo application;
  bool headless = true;
};

// The engine instance: owns every object, the scenes, time, application and screen state, and
// runs frames. One Player exists at a time per thread of control (the main thread); the
// engine's static facades (Time, Application, Screen, GameObject::Find) read the current one.
class Player {
 public:
  explicit Player(PlayerSettings settings = {});
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // The running Player; null when none exists.
  static Player* Current() { return current_; }

  ObjectDB& Objects() { return objects_; }
  SceneSystem& Scenes() { return scenes_; }
  AssetSystem& Assets() { return assets_; }
  RoutineScheduler& Routines() { return routines_; }
  TimeState& TimeValues() { return time_; }
  ApplicationInfo& App() { return app_; }
  ScreenState& ScreenValues() { return screen_; }
  Clock& GetClock() { return *clock_; }
  bool Headless() const { return headless_; }

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int frameRate) { targetFrameRate_ = frameRate; }

  // Runs one frame.
  void Step();
  // Runs frames until Quit is requested or maxFrames frames have run (no limit when negative);
  // then shuts down. Returns the exit code.
  int Run(int64_t maxFrames = -1);

  // Ends the run at the end of the current frame.
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quitRequested_; }
  int ExitCode() const { return exitCode_; }
  // Calls OnApplicationQuit on live behaviours and the quit hooks, once.
  void Shutdown();
  // Runs before shutdown completes, in the order added (the log file flushes here).
  void AddQuitHook(std::function<void()> hook);

  // Platform messages, delivered in the next frame's input phase.
  void PostApplicationPause(bool paused);
  void PostApplicationFocus(bool focused);

  int AddPhaseHook(FramePhase phase, std::function<void()> hook);
  void RemovePhaseHook(int id);

  // Errors that escape hooks, routines and phase hooks. They are written to the console's error
  // stream and passed to the error handler (the host ends a headless run with them).
  void SetErrorHandler(std::function<void(const std::string&)> handler);
  void ReportException(std::string_view where, const std::exception& error);
  void ReportError(std::string_view where, std::string_view message);
  int ErrorCount() const { return errorCount_; }

  // Engine internals (components register themselves as they wake and start).
  void RegisterBehaviour(Behaviour& behaviour);
  // Takes a behaviour out of the per-frame passes (its teardown).
  void UnlistBehaviour(Behaviour& behaviour);
  void QueueStart(Behaviour& behaviour);
  void QueueDestroy(Object& object);
  bool InFrame() const { return inFrame_; }

 private:
  void RunStarts();
  void RunFixedSteps();
  template <int Hook>
  void RunFrameHook();
  void CompactFrameList(int list);
  void RunPhase(FramePhase phase);
  void DeliverMessages();
  void DestroyQueued();
  void AdvanceTime();

  static inline Player* current_ = nullptr;
  Player* previous_ = nullptr;
  ObjectDB objects_;
  AssetSystem assets_;
  SceneSystem scenes_;
  RoutineScheduler routines_;
  std::unique_ptr<Clock> clock_;
  ApplicationInfo app_;
  ScreenState screen_;
  TimeState time_;
  bool headless_;
  int targetFrameRate_ = -1;
  double fixedAccumulator_ = 0;

  // Every registered behaviour (messages, quit), and per frame hook (FixedUpdate, Update,
  // LateUpdate) the ones whose type has it, in registration order. A behaviour unlists itself
  // as it is torn down, so the passes follow plain pointers; emptied entries are dropped later.
  std::vector<Ref<Behaviour>> behaviours_;
  std::vector<Behaviour*> frameLists_[3];
  size_t frameListDead_[3] = {0, 0, 0};
  size_t unlisted_ = 0;
  std::vector<Ref<Behaviour>> starts_;
  std::vector<Ref<Object>> destroyQueue_;
  struct PhaseHook {
    int id;
    FramePhase phase;
    std::function<void()> hook;
  };
  std::vector<PhaseHook> phaseHooks_;
  std::vector<int> phaseIds_;  // RunPhase's snapshot, kept for its storage
  int nextHookId_ = 1;
  std::vector<std::function<void()>> quitHooks_;
  std::vector<std::pair<int, bool>> messages_;  // (0 pause | 1 focus, value)
  std::function<void(const std::string&)> errorHandler_;
  int errorCount_ = 0;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  bool inFrame_ = false;
  int exitCode_ = 0;
  std::vector<std::string> openedUrls_;

 public:
  std::vector<std::string>& OpenedUrls() { return openedUrls_; }
};

}  // namespace engine
