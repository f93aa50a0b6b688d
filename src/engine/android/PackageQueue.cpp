/*
 * Holds posted callbacks until the player's input phase runs Deliver through a hook.
 */
#include "engine/android/PackageQueue.h"

#include "engine/player/Player.h"

namespace engine {

PackageQueue::PackageQueue() : player_(Player::Current()) {
  if (player_ != nullptr) hook_ = player_->AddPhaseHook(FramePhase::Input, [this] { Deliver(); });
}

PackageQueue::~PackageQueue() {
  // The stored pointer is only compared before use, since the player may have gone before the
  // queue.
  if (player_ != nullptr && Player::Current() == player_) player_->RemovePhaseHook(hook_);
}

void PackageQueue::Post(std::function<void()> report) {
  pending_.push_back(std::move(report));
}

void PackageQueue::Deliver() {
  std::vector<std::function<void()>> batch;
  // Emptying pending_ first keeps the loop's vector unchanged when a report posts another.
  batch.swap(pending_);
  for (auto& report : batch)
    report();
}

}  // namespace engine
