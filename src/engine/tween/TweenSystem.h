#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "engine/object/Ref.h"
#include "engine/player/Player.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;
class ObjectDB;
class Transform;

// Up to four animated numbers (x, y, z / r, g, b, a).
struct TweenValue {
  float v[4] = {0, 0, 0, 0};
};

// What a tween writes. The transform kinds write their field of the target transform (the
// anchored ones need a RectTransform); Custom calls a setter.
enum class TweenProperty : uint8_t {
  AnchoredX,
  AnchoredY,
  AnchoredXY,
  LocalX,
  LocalY,
  LocalXY,
  UniformScale,
  Scale,
  Custom,
};

// The tweens of one Player: a slot table of running tweens, advanced once per frame in the
// Tweens phase on scaled or unscaled time. A tween that reads its start value does so when it
// starts (after its delay). Updating a frame of running tweens allocates nothing. Callbacks may
// create, kill and restart tweens (their own included); an exception that escapes one is
// reported through the Player and the tween goes on. Main thread only.
class TweenSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Tweens;

  // The current Player's system, made on first use (throws std::logic_error without a Player);
  // Find gives null instead of making one.
  static TweenSystem& Current();
  static TweenSystem* Find();

  explicit TweenSystem(Player& player);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // A tween of a transform's field to `end` over `duration` seconds. Throws
  // std::invalid_argument for an anchored kind on a plain Transform, or for Custom. The tween
  // ends quietly (nothing written, no callback) once the transform is destroyed.
  Tween To(Transform& target, TweenProperty property, TweenValue end, float duration);
  // A tween of `components` numbers written through `set`. The start value is `from`, or what
  // `get` returns when the tween starts when `from` is null. With an owner, the tween ends
  // quietly once the owner is destroyed.
  Tween ToCustom(std::function<TweenValue()> get, std::function<void(const TweenValue&)> set,
                 int components, const TweenValue* from, TweenValue end, float duration,
                 Object* owner = nullptr);

  // Advances every playing tween (the Tweens phase calls it with the frame's steps).
  void Update(float scaledStep, float unscaledStep);
  void Tick();

  // Kills every tween (without completing) whose target or owner is `object`; returns how many.
  int KillTweensOf(const Object* object, bool complete = false);
  void KillAll(bool complete = false);
  // Tweens that have not ended.
  int ActiveCount() const { return active_; }

 private:
  friend class Tween;
  enum Flag : uint16_t {
    kStarted = 1,
    kPaused = 2,
    kUnscaled = 4,
    kKeep = 8,  // auto-kill off
    kCompleted = 16,
    kHasFrom = 32,
    kWatched = 64,  // ends when `target` is gone
    kEnded = 128,
    kHasOnUpdate = 256,  // the update callback is set (checked without touching the hooks)
    kFree = 512,
    kDelaying = 1024,
    kReversed = 2048,  // the current loop runs backwards (odd loops of a yoyo)
    kCustom = 4096,    // writes through a setter
  };
  // What the per-frame pass reads of every tween: half a cache line, and nothing else but the
  // field it writes.
  struct alignas(32) Slot {
    // What the handle in Cold resolved to: trusted while the object table is the one and has
    // freed nothing since (targetsDb_, targetsFrees_), which spares the pass a lookup in the
    // table for every tween.
    Object* target = nullptr;
    float elapsed = 0, duration = 0;
    float from0 = 0, to0 = 0;  // the first component of the values in Cold
    uint16_t flags = 0;
    // From the target to the first byte the tween writes of it (0 for a custom tween), taken
    // while the target lives: what the pass prefetches.
    uint16_t fieldOffset = 0;
    Ease ease = kDefaultEase;
    TweenProperty property = TweenProperty::Custom;
  };
  // The rest, by the same index.
  struct Cold {
    uint64_t serial = 0;  // 0: free
    // The transform, or the custom tween's owner, as a handle (slot and serial) resolved in the
    // Player's object table; serial 0: none.
    uint64_t targetSerial = 0;
    uint32_t targetSlot = 0;
    TweenValue from, to;
    float delay = 0, delayLeft = 0;
    int32_t loops = 1, completedLoops = 0;
    uint32_t nextFree = UINT32_MAX;
    LoopType loopType = LoopType::Restart;
    uint8_t components = 1;
  };
  // Kept apart from the hot slots, in a deque so that a callback running while another tween is
  // created (growing the table) is never moved.
  struct Hooks {
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
    std::function<TweenValue()> get;
    std::function<void(const TweenValue&)> set;
  };
  enum class Event { Start, Update, StepComplete, Complete, Kill };

  Slot* Resolve(const Tween& tween);
  static void SetTarget(Cold& c, Object* target);
  static Object* TargetOf(const Cold& c);
  static const char* FieldOf(const Object* target, TweenProperty property);
  void SetResolved(uint32_t index, Object* target);
  // The slot or hooks of a live tween of the current Player's system, or null.
  static Slot* LiveSlot(const Tween& tween);
  static Hooks* LiveHooks(const Tween& tween);
  Hooks& HooksOf(const Tween& tween) { return hooks_[tween.slot_]; }
  Tween New(const Slot& slot, const Cold& cold);
  void SetFrom(uint32_t index, const TweenValue& from);
  // Counts loops and keeps kReversed in step with them.
  void SetCompletedLoops(uint32_t index, int32_t loops);
  // Fast-path tweens of the running pass whose values are yet to be written.
  struct Batch;
  // Eases the first `n` of the batch's progress values by runs of one curve, then writes them;
  // runs nothing else.
  void Flush(Batch& batch, int n);
  template <TweenProperty P>
  void WriteRun(const Batch& batch, int k, int end);
  void Advance(uint32_t index, float step);
  // Writes the value at eased progress of the current loop; false when the target is gone.
  bool Apply(uint32_t index, float progress);
  bool Write(uint32_t index, const TweenValue& value);
  // Writes a transform field at eased progress e between two values.
  static void WriteTransform(Transform& t, TweenProperty property, const float* from,
                             const float* to, float e);
  TweenValue Read(uint32_t index);
  void Begin(uint32_t index);
  // Gives the tween its final value (a yoyo of an even count ends at the start) and completes it.
  void JumpToEnd(uint32_t index);
  void Finish(uint32_t index);
  void End(uint32_t index, bool callKill);
  void KillSlot(uint32_t index, bool complete);
  void Restart(uint32_t index);
  void Fire(uint32_t index, Event event);
  void Release(uint32_t index);

  // Makes targets_ true again when objects were freed since it last was.
  void RefreshTargets(const ObjectDB* db);

  Player& player_;
  std::vector<Slot> slots_;
  const ObjectDB* targetsDb_ = nullptr;
  uint64_t targetsFrees_ = 0;
  std::vector<Cold> cold_;
  std::deque<Hooks> hooks_;
  std::vector<uint32_t> ended_;  // ended during an update, freed after it
  uint32_t freeHead_ = UINT32_MAX;
  int active_ = 0;
  bool updating_ = false;
};

}  // namespace engine
