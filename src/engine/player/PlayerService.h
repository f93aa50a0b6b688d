#pragma once
#include <memory>
#include <stdexcept>

#include "engine/player/Player.h"

namespace engine {

// One instance of a subsystem without components per Player (tweens, input, the event system),
// made on first use and ticked in the frame phase T::kPhase through T::Tick(). The phase hook
// owns the instance, so it goes with its Player and a later Player gets a fresh one. T is made
// from the Player (T(Player&)). Main thread only.
template <class T>
class PlayerService {
 public:
  // The current Player's instance, or null when none was made yet (or no Player exists).
  static T* Find() {
    Player* player = Player::Current();
    const auto link = Current().lock();
    return link && link->player == player ? link->service.get() : nullptr;
  }

  // The current Player's instance, made on first use. Throws std::logic_error without a Player.
  static T& Get() {
    if (T* found = Find()) return *found;
    Player* player = Player::Current();
    if (player == nullptr) throw std::logic_error("this engine service needs a running Player");
    auto link = std::make_shared<Link>(Link{player, std::make_unique<T>(*player)});
    player->AddPhaseHook(T::kPhase, [link] { link->service->Tick(); });
    Current() = link;
    return *link->service;
  }

 private:
  struct Link {
    Player* player = nullptr;
    std::unique_ptr<T> service;
  };
  static std::weak_ptr<Link>& Current() {
    static std::weak_ptr<Link> link;
    return link;
  }
};

}  // namespace engine
