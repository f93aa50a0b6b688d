/*
 * Holds completion callbacks until the operation finishes, then runs each once.
 */
#include "engine/player/AsyncOperation.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void()> callback) {
  if (!callback) return;
  if (done_) {
    callback();
    return;
  }
  completed_.push_back(std::move(callback));
}

void AsyncOperation::Complete() {
  if (done_) return;
  progress_ = 1;
  // Set before the callbacks run, so one registered from inside another is called at once.
  done_ = true;
  auto callbacks = std::move(completed_);
  for (auto& callback : callbacks) callback();
}

}  // namespace engine
