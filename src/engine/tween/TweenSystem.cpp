#include "engine/tween/TweenSystem.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "engine/object/ObjectDB.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/player/PlayerService.h"

namespace engine {
namespace {

// Serials are unique in the process, so a handle from an earlier Player or an ended tween never
// resolves to a newer tween in the same slot.
uint64_t NextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

bool IsAnchored(TweenProperty p) {
  return p == TweenProperty::AnchoredX || p == TweenProperty::AnchoredY ||
         p == TweenProperty::AnchoredXY;
}

constexpr int ComponentsOf(TweenProperty p) {
  switch (p) {
    case TweenProperty::AnchoredXY:
    case TweenProperty::LocalXY:
      return 2;
    case TweenProperty::Scale:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

TweenSystem& TweenSystem::Current() {
  return PlayerService<TweenSystem>::Get();
}

TweenSystem* TweenSystem::Find() {
  return PlayerService<TweenSystem>::Find();
}

TweenSystem::TweenSystem(Player& player) : player_(player) {}
TweenSystem::~TweenSystem() = default;

Tween TweenSystem::To(Transform& target, TweenProperty property, TweenValue end, float duration) {
  if (property == TweenProperty::Custom)
    throw std::invalid_argument("a custom tween needs a setter (TweenSystem::ToCustom)");
  if (IsAnchored(property) && dynamic_cast<RectTransform*>(&target) == nullptr) {
    throw std::invalid_argument("tweening the anchored position of '" + target.ObjectName() +
                                "' needs a RectTransform");
  }
  Slot s;
  Cold c;
  SetTarget(c, &target);
  s.property = property;
  c.components = static_cast<uint8_t>(ComponentsOf(property));
  c.to = end;
  s.duration = duration;
  s.flags = kWatched;
  return New(s, c);
}

Tween TweenSystem::ToCustom(std::function<TweenValue()> get,
                            std::function<void(const TweenValue&)> set, int components,
                            const TweenValue* from, TweenValue end, float duration, Object* owner) {
  if (!set) throw std::invalid_argument("a custom tween needs a setter");
  if (from == nullptr && !get)
    throw std::invalid_argument("a custom tween needs a start value or a getter");
  Slot s;
  Cold c;
  s.property = TweenProperty::Custom;
  s.flags |= kCustom;
  c.components = static_cast<uint8_t>(components < 1 ? 1 : components > 4 ? 4 : components);
  c.to = end;
  s.duration = duration;
  if (from != nullptr) {
    c.from = *from;
    s.flags |= kHasFrom;
  }
  if (owner != nullptr) {
    SetTarget(c, owner);
    s.flags |= kWatched;
  }
  Tween tween = New(s, c);
  Hooks& hooks = HooksOf(tween);
  hooks.get = std::move(get);
  hooks.set = std::move(set);
  return tween;
}

Tween TweenSystem::New(const Slot& given, const Cold& givenCold) {
  Slot slot = given;
  Cold cold = givenCold;
  // A duration that is not a positive number ends at the first update.
  if (!(slot.duration > 0) || !std::isfinite(slot.duration)) slot.duration = 0;
  cold.serial = NextSerial();
  slot.from0 = cold.from.v[0];
  slot.to0 = cold.to.v[0];
  uint32_t index;
  if (freeHead_ != UINT32_MAX) {
    index = freeHead_;
    freeHead_ = cold_[index].nextFree;
    slots_[index] = slot;
    cold_[index] = cold;
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(slot);
    cold_.push_back(cold);
    hooks_.emplace_back();
  }
  SetResolved(index, TargetOf(cold));
  ++active_;
  return Tween(index, cold.serial);
}

void TweenSystem::SetFrom(uint32_t index, const TweenValue& from) {
  cold_[index].from = from;
  slots_[index].from0 = from.v[0];
}

void TweenSystem::SetTarget(Cold& c, Object* target) {
  c.targetSlot = target != nullptr ? target->Slot() : 0;
  c.targetSerial = target != nullptr ? target->Serial() : 0;
}

Object* TweenSystem::TargetOf(const Cold& c) {
  if (c.targetSerial == 0) return nullptr;
  const ObjectDB* db = ObjectDB::Current();
  return db != nullptr ? db->Resolve(c.targetSlot, c.targetSerial) : nullptr;
}

const char* TweenSystem::FieldOf(const Object* target, TweenProperty property) {
  const void* field = target;
  if (target != nullptr && property != TweenProperty::Custom) {
    const auto* t = static_cast<const Transform*>(target);
    const auto* rect = dynamic_cast<const RectTransform*>(t);
    switch (property) {
      case TweenProperty::UniformScale:
      case TweenProperty::Scale:
        field = t->LocalScaleAddress();
        break;
      default:
        // A rect's local position is its anchored position (and z, just after it).
        field = rect != nullptr ? rect->AnchoredPositionAddress() : t->LocalPositionAddress();
    }
  }
  return static_cast<const char*>(field);
}

void TweenSystem::SetResolved(uint32_t index, Object* target) {
  Slot& s = slots_[index];
  s.target = target;
  const auto offset = FieldOf(target, s.property) - reinterpret_cast<const char*>(target);
  // Fields lie within their object; were one ever beyond reach, the object start is prefetched.
  s.fieldOffset = offset > 0 && offset <= UINT16_MAX ? static_cast<uint16_t>(offset) : 0;
}

void TweenSystem::SetCompletedLoops(uint32_t index, int32_t loops) {
  cold_[index].completedLoops = loops;
  Slot& s = slots_[index];
  const bool reversed = cold_[index].loopType == LoopType::Yoyo && (loops & 1);
  s.flags = reversed ? static_cast<uint16_t>(s.flags | kReversed)
                     : static_cast<uint16_t>(s.flags & ~kReversed);
}

TweenSystem::Slot* TweenSystem::Resolve(const Tween& tween) {
  if (tween.serial_ == 0 || tween.slot_ >= slots_.size()) return nullptr;
  if (cold_[tween.slot_].serial != tween.serial_) return nullptr;
  Slot& s = slots_[tween.slot_];
  return !(s.flags & (kEnded | kFree)) ? &s : nullptr;
}

// Inlined into the per-frame pass, where it is most of the work. `from` and `to` hold as many
// components as the property has.
[[gnu::always_inline]] inline void TweenSystem::WriteTransform(Transform& t, TweenProperty property,
                                                               const float* from, const float* to,
                                                               float e) {
  const auto at = [from, to, e](int c) { return from[c] + (to[c] - from[c]) * e; };
  switch (property) {
    case TweenProperty::AnchoredX:
    case TweenProperty::AnchoredY:
    case TweenProperty::AnchoredXY: {
      auto& r = static_cast<RectTransform&>(t);
      Vector2 p = r.AnchoredPosition();
      if (property == TweenProperty::AnchoredXY) {
        p = {at(0), at(1)};
      } else if (property == TweenProperty::AnchoredX) {
        p.x = at(0);
      } else {
        p.y = at(0);
      }
      r.SetAnchoredPosition(p);
      break;
    }
    case TweenProperty::LocalX:
    case TweenProperty::LocalY:
    case TweenProperty::LocalXY: {
      Vector3 p = t.LocalPosition();
      if (property == TweenProperty::LocalY) {
        p.y = at(0);
      } else {
        p.x = at(0);
        if (property == TweenProperty::LocalXY) p.y = at(1);
      }
      t.SetLocalPosition(p);
      break;
    }
    case TweenProperty::UniformScale: {
      const float v = at(0);
      t.SetLocalScale({v, v, v});
      break;
    }
    case TweenProperty::Scale:
      t.SetLocalScale({at(0), at(1), at(2)});
      break;
    case TweenProperty::Custom:
      break;
  }
}

void TweenSystem::Tick() {
  const TimeState& time = player_.TimeValues();
  Update(static_cast<float>(time.deltaTime), static_cast<float>(time.unscaledDeltaTime));
}

namespace {

// The line(s) of the field a tween writes: the written values (at most 16 bytes from the
// first) may straddle two lines.
void PrefetchField(const char* field) {
  if (field == nullptr) return;
  __builtin_prefetch(field, 1);
  __builtin_prefetch(field + 15, 1);
}

}  // namespace

// Long enough for the writes of one batch to overlap their waits for the targets' lines (asked
// for as the batch fills), short enough to stay in the first-level cache.
struct TweenSystem::Batch {
  static constexpr int kSize = 64;
  uint32_t index[kSize];
  Transform* target[kSize];
  float from[kSize];
  float to[kSize];
  TweenProperty property[kSize];
  Ease ease[kSize];
  float progress[kSize];
  float eased[kSize];
};

void TweenSystem::Update(float scaledStep, float unscaledStep) {
  static_assert(sizeof(Slot) == 32, "the pass reads two slots per cache line");
  updating_ = true;
  const ObjectDB* db = ObjectDB::Current();
  RefreshTargets(db);
  // The resolved targets hold while no object is freed; only a callback (or a tween leaving the
  // fast path, which may run some) can free one during the pass, so that is when it is checked.
  const auto trusted = [&] { return db != nullptr && db->Frees() == targetsFrees_; };
  bool resolved = trusted();
  // Most tweens, most frames, are started transform tweens that stay inside their loop and run
  // no callback: they are batched (their values written together, in order, when the batch is
  // full or before any other tween is handled). The rest are handled one by one as they come.
  Batch batch;
  // The count lives in a register: in the batch (whose address Flush takes) every tween would
  // store and reload it, one round trip through memory per tween on the pass's critical path.
  int batched = 0;
  // Tweens made by callbacks during this pass start with the next one.
  const auto count = static_cast<uint32_t>(slots_.size());
  for (uint32_t i = 0; i < count; ++i) {
    Slot& s = slots_[i];
    const uint16_t flags = s.flags;
    if (flags & (kFree | kEnded | kPaused | kCompleted)) continue;
    const float step = (flags & kUnscaled) ? unscaledStep : scaledStep;
    const bool inLoop =
        (flags & (kStarted | kDelaying | kCustom)) == kStarted && s.elapsed + step < s.duration;
    if (inLoop && resolved && !(flags & kHasOnUpdate) && s.target != nullptr) {
      // Waiting for each transform in turn would be most of the pass: its line is asked for
      // now and written when the batch is. (A prefetch never faults.)
      PrefetchField(reinterpret_cast<const char*>(s.target) + s.fieldOffset);
      s.elapsed += step;
      const float progress = s.elapsed / s.duration;
      const int k = batched++;
      batch.index[k] = i;
      batch.target[k] = static_cast<Transform*>(s.target);
      batch.from[k] = s.from0;
      batch.to[k] = s.to0;
      batch.property[k] = s.property;
      batch.ease[k] = s.ease;
      batch.progress[k] = (flags & kReversed) ? 1 - progress : progress;
      if (batched == Batch::kSize) Flush(batch, std::exchange(batched, 0));
      continue;
    }
    // Written in order: what the batch holds goes first.
    Flush(batch, std::exchange(batched, 0));
    if (inLoop) {
      Object* target = resolved ? s.target : TargetOf(cold_[i]);
      if (target != nullptr) {
        s.elapsed += step;
        float progress = s.elapsed / s.duration;
        if (flags & kReversed) progress = 1 - progress;
        const float e = Evaluate(s.ease, progress);
        const bool one = ComponentsOf(s.property) == 1;
        const float* from = one ? &s.from0 : cold_[i].from.v;
        const float* to = one ? &s.to0 : cold_[i].to.v;
        WriteTransform(*static_cast<Transform*>(target), s.property, from, to, e);
        if (flags & kHasOnUpdate) {
          Fire(i, Event::Update);
          resolved = trusted();
        }
        continue;
      }
    }
    Advance(i, step);
    resolved = trusted();
  }
  Flush(batch, batched);
  updating_ = false;
  for (const uint32_t index : ended_)
    Release(index);
  ended_.clear();
}

void TweenSystem::Flush(Batch& batch, int n) {
  if (n == 0) return;
  for (int k = 0; k < n;) {
    const Ease ease = batch.ease[k];
    int end = k + 1;
    while (end < n && batch.ease[end] == ease)
      ++end;
    EvaluateMany(ease, batch.progress + k, batch.eased + k, end - k);
    k = end;
  }
  // In order, by runs of one property, each written with its property known at compile time.
  for (int k = 0; k < n;) {
    const TweenProperty property = batch.property[k];
    int end = k + 1;
    while (end < n && batch.property[end] == property)
      ++end;
    using P = TweenProperty;
    switch (property) {
      case P::AnchoredX:
        WriteRun<P::AnchoredX>(batch, k, end);
        break;
      case P::AnchoredY:
        WriteRun<P::AnchoredY>(batch, k, end);
        break;
      case P::AnchoredXY:
        WriteRun<P::AnchoredXY>(batch, k, end);
        break;
      case P::LocalX:
        WriteRun<P::LocalX>(batch, k, end);
        break;
      case P::LocalY:
        WriteRun<P::LocalY>(batch, k, end);
        break;
      case P::LocalXY:
        WriteRun<P::LocalXY>(batch, k, end);
        break;
      case P::UniformScale:
        WriteRun<P::UniformScale>(batch, k, end);
        break;
      case P::Scale:
        WriteRun<P::Scale>(batch, k, end);
        break;
      case P::Custom:
        break;  // custom tweens are never batched
    }
    k = end;
  }
}

// Writes batch entries [k, end), which share the property P. One-number properties need only
// the hot copies of their values, taken into the batch.
template <TweenProperty P>
void TweenSystem::WriteRun(const Batch& batch, int k, int end) {
  for (; k < end; ++k) {
    if constexpr (ComponentsOf(P) == 1) {
      WriteTransform(*batch.target[k], P, &batch.from[k], &batch.to[k], batch.eased[k]);
    } else {
      const Cold& c = cold_[batch.index[k]];
      WriteTransform(*batch.target[k], P, c.from.v, c.to.v, batch.eased[k]);
    }
  }
}

void TweenSystem::RefreshTargets(const ObjectDB* db) {
  if (db == targetsDb_ && db != nullptr && db->Frees() == targetsFrees_) return;
  for (uint32_t i = 0; i < slots_.size(); ++i)
    SetResolved(i, (slots_[i].flags & kFree) ? nullptr : TargetOf(cold_[i]));
  targetsDb_ = db;
  targetsFrees_ = db != nullptr ? db->Frees() : 0;
}

// Slots are looked up again after every callback: a callback may grow the table.
void TweenSystem::Advance(uint32_t index, float step) {
  {
    Slot& s = slots_[index];
    if ((s.flags & kWatched) && TargetOf(cold_[index]) == nullptr) {
      End(index, false);
      return;
    }
    if (s.flags & kDelaying) {
      Cold& c = cold_[index];
      c.delayLeft -= step;
      if (c.delayLeft > 0) return;
      step = -c.delayLeft;  // what is left of the step after the delay
      c.delayLeft = 0;
      s.flags &= static_cast<uint16_t>(~kDelaying);
    }
    if (!(s.flags & kStarted)) {
      Begin(index);
      if (slots_[index].flags & kEnded) return;
    }
    slots_[index].elapsed += step;
  }
  while (true) {
    Slot& s = slots_[index];
    if (s.flags & (kEnded | kCompleted)) return;
    if (s.elapsed < s.duration) {
      if (Apply(index, s.elapsed / s.duration)) Fire(index, Event::Update);
      return;
    }
    // A loop ends within this step: its end value first, then what is left of the step runs
    // into the next loop.
    if (!Apply(index, 1)) return;
    Fire(index, Event::Update);
    Slot& ended = slots_[index];
    if (ended.flags & kEnded) return;
    ended.elapsed = ended.duration > 0 ? ended.elapsed - ended.duration : 0;
    SetCompletedLoops(index, cold_[index].completedLoops + 1);
    Fire(index, Event::StepComplete);
    const Slot& after = slots_[index];
    if (after.flags & (kEnded | kCompleted)) return;
    if (const Cold& c = cold_[index]; c.loops >= 0 && c.completedLoops >= c.loops) {
      Finish(index);
      return;
    }
    // A step that ended exactly at the loop's end shows that end; an endless tween of no
    // duration moves one loop per update.
    if (after.duration <= 0 || after.elapsed <= 0) return;
  }
}

void TweenSystem::Begin(uint32_t index) {
  Slot& s = slots_[index];
  s.flags |= kStarted;
  if (!(s.flags & kHasFrom)) {
    SetFrom(index, Read(index));
    slots_[index].flags |= kHasFrom;
  }
  Fire(index, Event::Start);
}

bool TweenSystem::Apply(uint32_t index, float progress) {
  const Slot& s = slots_[index];
  if (s.flags & kReversed) progress = 1 - progress;
  const float e = Evaluate(s.ease, progress);
  TweenValue v;
  const Cold& c = cold_[index];
  for (int k = 0; k < c.components; ++k)
    v.v[k] = c.from.v[k] + (c.to.v[k] - c.from.v[k]) * e;
  return Write(index, v);
}

bool TweenSystem::Write(uint32_t index, const TweenValue& value) {
  const Slot& s = slots_[index];
  if (s.property == TweenProperty::Custom) {
    if ((s.flags & kWatched) && TargetOf(cold_[index]) == nullptr) {
      End(index, false);
      return false;
    }
    try {
      hooks_[index].set(value);
    } catch (const std::exception& e) {
      player_.ReportException("tween setter", e);
    }
    return !(slots_[index].flags & kEnded);
  }
  Object* object = TargetOf(cold_[index]);
  if (object == nullptr) {
    End(index, false);
    return false;
  }
  // The value is already eased: written as the end of a step from itself to itself.
  WriteTransform(*static_cast<Transform*>(object), s.property, value.v, value.v, 1);
  return true;
}

TweenValue TweenSystem::Read(uint32_t index) {
  const Slot& s = slots_[index];
  TweenValue value;
  if (s.property == TweenProperty::Custom) {
    if ((s.flags & kWatched) && TargetOf(cold_[index]) == nullptr) return value;
    if (hooks_[index].get) {
      try {
        value = hooks_[index].get();
      } catch (const std::exception& e) {
        player_.ReportException("tween getter", e);
      }
    }
    return value;
  }
  auto* t = static_cast<Transform*>(TargetOf(cold_[index]));
  if (t == nullptr) return value;
  switch (s.property) {
    case TweenProperty::AnchoredX:
    case TweenProperty::AnchoredY:
    case TweenProperty::AnchoredXY: {
      const Vector2 p = static_cast<RectTransform*>(t)->AnchoredPosition();
      value.v[0] = s.property == TweenProperty::AnchoredY ? p.y : p.x;
      value.v[1] = p.y;
      break;
    }
    case TweenProperty::LocalX:
    case TweenProperty::LocalY:
    case TweenProperty::LocalXY: {
      const Vector3 p = t->LocalPosition();
      value.v[0] = s.property == TweenProperty::LocalY ? p.y : p.x;
      value.v[1] = p.y;
      break;
    }
    case TweenProperty::UniformScale:
      value.v[0] = t->LocalScale().x;
      break;
    case TweenProperty::Scale: {
      const Vector3 scale = t->LocalScale();
      value = {{scale.x, scale.y, scale.z, 0}};
      break;
    }
    case TweenProperty::Custom:
      break;
  }
  return value;
}

void TweenSystem::Finish(uint32_t index) {
  slots_[index].flags |= kCompleted;
  Fire(index, Event::Complete);
  Slot& s = slots_[index];
  if (s.flags & kEnded) return;
  if (!(s.flags & kKeep)) End(index, true);
}

void TweenSystem::End(uint32_t index, bool callKill) {
  Slot& s = slots_[index];
  if (s.flags & kEnded) return;
  s.flags |= kEnded;
  --active_;
  if (callKill) Fire(index, Event::Kill);
  if (updating_) {
    ended_.push_back(index);
  } else {
    Release(index);
  }
}

void TweenSystem::Release(uint32_t index) {
  Slot& s = slots_[index];
  s.flags = kFree | kEnded;
  cold_[index].targetSerial = 0;
  cold_[index].serial = 0;
  cold_[index].nextFree = freeHead_;
  freeHead_ = index;
  hooks_[index] = Hooks();
}

void TweenSystem::JumpToEnd(uint32_t index) {
  if (!(slots_[index].flags & kStarted)) {
    Begin(index);
    if (slots_[index].flags & kEnded) return;
  }
  const Cold& c = cold_[index];
  if (c.loops > 0) SetCompletedLoops(index, c.loops - 1);
  if (Apply(index, 1)) Fire(index, Event::Update);
  if (slots_[index].flags & kEnded) return;
  SetCompletedLoops(index, cold_[index].completedLoops + 1);
  Finish(index);
}

void TweenSystem::KillSlot(uint32_t index, bool complete) {
  if (complete && !(slots_[index].flags & kCompleted)) JumpToEnd(index);
  End(index, true);
}

void TweenSystem::Restart(uint32_t index) {
  SetCompletedLoops(index, 0);
  Slot& s = slots_[index];
  Cold& c = cold_[index];
  s.elapsed = 0;
  c.delayLeft = c.delay;
  s.flags &= static_cast<uint16_t>(~(kPaused | kCompleted));
  if (c.delay > 0) s.flags |= kDelaying;
  if ((s.flags & kStarted) && c.delay <= 0) Apply(index, 0);
}

int TweenSystem::KillTweensOf(const Object* object, bool complete) {
  int killed = 0;
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    const Slot& s = slots_[i];
    if ((s.flags & (kFree | kEnded)) || TargetOf(cold_[i]) != object) continue;
    KillSlot(i, complete);
    ++killed;
  }
  return killed;
}

void TweenSystem::KillAll(bool complete) {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (!(slots_[i].flags & (kFree | kEnded))) KillSlot(i, complete);
  }
}

void TweenSystem::Fire(uint32_t index, Event event) {
  Hooks& hooks = hooks_[index];
  const std::function<void()>* f = nullptr;
  switch (event) {
    case Event::Start:
      f = &hooks.onStart;
      break;
    case Event::Update:
      f = &hooks.onUpdate;
      break;
    case Event::StepComplete:
      f = &hooks.onStepComplete;
      break;
    case Event::Complete:
      f = &hooks.onComplete;
      break;
    case Event::Kill:
      f = &hooks.onKill;
      break;
  }
  if (!*f) return;
  try {
    (*f)();
  } catch (const std::exception& e) {
    player_.ReportException("tween callback", e);
  }
}

// ---- Tween handle ----

TweenSystem::Slot* TweenSystem::LiveSlot(const Tween& tween) {
  TweenSystem* system = Find();
  return system != nullptr ? system->Resolve(tween) : nullptr;
}

TweenSystem::Hooks* TweenSystem::LiveHooks(const Tween& tween) {
  TweenSystem* system = Find();
  return system != nullptr && system->Resolve(tween) != nullptr ? &system->HooksOf(tween) : nullptr;
}

namespace {
void SetFlag(uint16_t& flags, uint16_t flag, bool on) {
  flags = on ? static_cast<uint16_t>(flags | flag) : static_cast<uint16_t>(flags & ~flag);
}
}  // namespace

bool Tween::IsActive() const {
  return TweenSystem::LiveSlot(*this) != nullptr;
}

bool Tween::IsPlaying() const {
  const auto* s = TweenSystem::LiveSlot(*this);
  return s != nullptr && !(s->flags & (TweenSystem::kPaused | TweenSystem::kCompleted));
}

int Tween::CompletedLoops() const {
  const auto* s = TweenSystem::LiveSlot(*this);
  return s != nullptr ? TweenSystem::Find()->cold_[slot_].completedLoops : 0;
}

float Tween::Elapsed() const {
  const auto* s = TweenSystem::LiveSlot(*this);
  return s != nullptr ? s->elapsed : 0;
}

Tween& Tween::SetEase(Ease ease) {
  if (auto* s = TweenSystem::LiveSlot(*this)) s->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (TweenSystem::LiveSlot(*this) != nullptr) {
    TweenSystem& system = *TweenSystem::Find();
    system.cold_[slot_].loops = count < 0 ? -1 : count == 0 ? 1 : count;
    system.cold_[slot_].loopType = type;
    system.SetCompletedLoops(slot_, system.cold_[slot_].completedLoops);
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* s = TweenSystem::LiveSlot(*this)) {
    TweenSystem::Cold& c = TweenSystem::Find()->cold_[slot_];
    c.delay = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (!(s->flags & TweenSystem::kStarted)) {
      c.delayLeft = c.delay;
      SetFlag(s->flags, TweenSystem::kDelaying, c.delay > 0);
    }
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto* s = TweenSystem::LiveSlot(*this)) SetFlag(s->flags, TweenSystem::kUnscaled, unscaled);
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (auto* s = TweenSystem::LiveSlot(*this)) SetFlag(s->flags, TweenSystem::kKeep, !autoKill);
  return *this;
}

Tween& Tween::OnStart(std::function<void()> f) {
  if (auto* h = TweenSystem::LiveHooks(*this)) h->onStart = std::move(f);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
  if (auto* h = TweenSystem::LiveHooks(*this)) {
    SetFlag(TweenSystem::LiveSlot(*this)->flags, TweenSystem::kHasOnUpdate, f != nullptr);
    h->onUpdate = std::move(f);
  }
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> f) {
  if (auto* h = TweenSystem::LiveHooks(*this)) h->onStepComplete = std::move(f);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
  if (auto* h = TweenSystem::LiveHooks(*this)) h->onComplete = std::move(f);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
  if (auto* h = TweenSystem::LiveHooks(*this)) h->onKill = std::move(f);
  return *this;
}

void Tween::Kill(bool complete) {
  if (TweenSystem::LiveSlot(*this) != nullptr) TweenSystem::Find()->KillSlot(slot_, complete);
}

void Tween::Complete() {
  const auto* s = TweenSystem::LiveSlot(*this);
  if (s != nullptr && !(s->flags & TweenSystem::kCompleted)) TweenSystem::Find()->JumpToEnd(slot_);
}

void Tween::Pause() {
  if (auto* s = TweenSystem::LiveSlot(*this)) SetFlag(s->flags, TweenSystem::kPaused, true);
}

void Tween::Play() {
  if (auto* s = TweenSystem::LiveSlot(*this)) SetFlag(s->flags, TweenSystem::kPaused, false);
}

void Tween::Restart() {
  if (TweenSystem::LiveSlot(*this) != nullptr) TweenSystem::Find()->Restart(slot_);
}

}  // namespace engine
