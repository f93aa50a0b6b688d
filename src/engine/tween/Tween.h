#pragma once
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace engine {

class TweenSystem;

enum class LoopType : uint8_t {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // loops alternate: there, back, there...
};

// A handle to a tween of the current Player's TweenSystem. Copying is free. Once the tween has
// ended (completed, killed, or its target destroyed) the handle is inert: setters do nothing,
// IsActive() is false. Setters return the handle so that calls chain. Main thread only.
class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  // Active and not paused (a tween waiting out its delay is playing).
  bool IsPlaying() const;
  // Loops completed so far.
  int CompletedLoops() const;
  // Seconds into the current loop.
  float Elapsed() const;

  Tween& SetEase(Ease ease);
  // count: loops to run (1 = once, -1 = endlessly; 0 counts as 1).
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // Seconds before the tween starts (not repeated per loop).
  Tween& SetDelay(float seconds);
  // Unscaled time: the tween runs on while the game's time scale is 0.
  Tween& SetUnscaled(bool unscaled);
  // Whether a completed tween is killed (true, the default) or stays, paused at its end, so that
  // it can be restarted.
  Tween& SetAutoKill(bool autoKill);
  // The callbacks: at the first update after the delay; after every update that moved the
  // value; at the end of every loop; at completion; when the tween ends for any reason but its
  // target's destruction (completion included). Each replaces the one set before.
  Tween& OnStart(std::function<void()> f);
  Tween& OnUpdate(std::function<void()> f);
  Tween& OnStepComplete(std::function<void()> f);
  Tween& OnComplete(std::function<void()> f);
  Tween& OnKill(std::function<void()> f);

  // Ends the tween. With complete, the target first gets its final value and the complete
  // callback runs; without, the target stays where it is.
  void Kill(bool complete = false);
  // Jumps to the final value and completes (killing the tween unless auto-kill is off).
  void Complete();
  void Pause();
  void Play();
  // Back to the start value and its delay, playing.
  void Restart();

  bool operator==(const Tween&) const = default;

 private:
  friend class TweenSystem;
  Tween(uint32_t slot, uint64_t serial) : slot_(slot), serial_(serial) {}
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace engine
