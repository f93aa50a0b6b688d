#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/object/SizeClassPool.h"
#include "engine/player/Routine.h"

namespace engine {

class Behaviour;

// Runs the routines of one Player: resumes each when its wait is satisfied, drops those whose
// host is gone, and reports a routine's uncaught exception through the Player.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait.
  RoutineHandle Start(Behaviour& host, Routine routine);
  void Stop(uint64_t id);
  void StopAll(const Behaviour& host);

  // Frame phases: after the Updates, and at the end of the frame.
  void ResumeAfterUpdate(int64_t frame, double gameTime);
  void ResumeEndOfFrame(int64_t frame);

  size_t ActiveCount() const;
  // True once the routine has finished, failed or been stopped, and for an id this scheduler
  // does not know (its entry is gone, or it belongs to another Player: ids are never reused).
  bool IsDone(uint64_t id) const;
  // Destroys every routine (engine shutdown).
  void Clear();

  // Used by the awaiters: the frame and game time a wait starts from, and child routines.
  int64_t CurrentFrame() const { return frame_; }
  double CurrentTime() const { return time_; }
  void SetClock(int64_t frame, double gameTime) {
    frame_ = frame;
    time_ = gameTime;
  }
  uint64_t StartChild(uint64_t parentId, Routine child);

 private:
  struct Entry {
    Ref<Behaviour> host;
    detail::RoutineCoroutine coroutine;
    uint64_t id = 0;
    uint64_t parent = 0;
    bool done = false;
    bool cancelled = false;
    bool endOfFrame = false;  // waits for the end of the frame (as of its last resume)
    // The other routines of the host's object slot (see byHostSlot_); kNoSlot: no host.
    uint32_t hostSlot = kNoSlot;
    Entry* prevOfHost = nullptr;
    Entry* nextOfHost = nullptr;
  };
  static constexpr uint32_t kNoSlot = UINT32_MAX;

  Entry* Find(uint64_t id) const;
  Entry& Add(Ref<Behaviour> host, uint32_t hostSlot, detail::RoutineCoroutine coroutine,
             uint64_t parent);
  void Unlink(Entry& entry);
  void Resume(Entry& entry);
  void Finish(Entry& entry);
  bool Ready(const Entry& entry, bool endOfFrame) const;
  void Compact();
  void Release(Entry* entry) noexcept;

  // The entries live in the pool, so that those of routines started together lie together.
  SizeClassPool pool_;
  std::vector<Entry*> entries_;
  // Ways into entries_ that need no per-routine allocation, so that stopping a host's routines
  // (every behaviour does it when it is destroyed) and finding a routine cost nothing like a
  // scan of all routines, and tearing many down touches little besides the entries: the ids
  // of entries_ in its (ascending) order, searched by bisection; and by the host's object
  // slot, the newest routine started there, linked to the others of that slot (of the host,
  // or of an earlier object of the slot whose routines have not been compacted yet).
  std::vector<uint64_t> ids_;
  std::vector<Entry*> byHostSlot_;
  int depth_ = 0;
  int64_t frame_ = 0;
  double time_ = 0;
};

}  // namespace engine
