#pragma once
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// Progress of work the engine does over several frames (an asynchronous scene load, an unload
// of unused assets). Shared between the engine and whoever waits for it. Main thread only.
class AsyncOperation {
 public:
  float Progress() const { return progress_; }
  bool IsDone() const { return done_; }

  // For scene loads: while false, loading stops at 0.9 and the scene is not activated.
  bool AllowSceneActivation() const { return allowActivation_; }
  void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }

  // Called once when the operation completes (at once when it already has).
  void OnCompleted(std::function<void()> callback);

  // The engine's side.
  void SetProgress(float progress) { progress_ = progress; }
  void Complete();

 private:
  float progress_ = 0;
  bool done_ = false;
  bool allowActivation_ = true;
  std::vector<std::function<void()>> completed_;
};

}  // namespace engine
