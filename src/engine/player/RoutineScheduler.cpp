/*
 * Keeps started routines in one array in ascending id order and resumes them from two passes a
 * frame, one after the Updates and one at the end of the frame. Each pass asks Ready about an
 * entry's recorded wait, and Resume runs the coroutine to its next wait or to its end, where
 * Finish reports an error and wakes a waiting parent. Stopping only sets flags; Compact destroys
 * flagged entries after a pass.
 */
#include "engine/player/RoutineScheduler.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <stdexcept>

#include "engine/object/Behaviour.h"
#include "engine/player/Player.h"

namespace engine {

using Kind = detail::RoutineWait::Kind;

namespace {
// Process-wide, so that a handle never names a routine of a later Player.
std::atomic<uint64_t> g_nextRoutineId{1};
}  // namespace

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

// Empties the lists before destroying anything, so that destructors of a coroutine's locals that
// call Stop, StopAll or IsDone find no half-destroyed entries. Must not be called from inside a
// routine, since only a suspended coroutine may be destroyed.
void RoutineScheduler::Clear() {
  auto entries = std::move(entries_);
  entries_.clear();
  ids_.clear();
  byHostSlot_.clear();
  for (Entry* entry : entries) {
    if (entry->coroutine) entry->coroutine.destroy();
    Release(entry);
  }
}

// Entries are built by placement new in pool memory, so the destructor is run by hand. The
// coroutine must be destroyed beforehand; this does not do it.
void RoutineScheduler::Release(Entry* entry) noexcept {
  entry->~Entry();
  pool_.Deallocate(entry, sizeof(Entry));
}

RoutineScheduler::Entry& RoutineScheduler::Add(Ref<Behaviour> host, uint32_t hostSlot,
                                               detail::RoutineCoroutine coroutine,
                                               uint64_t parent) {
  // Room first, so that nothing after the allocation can throw.
  if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.size() * 2 + 16);
  if (ids_.size() == ids_.capacity()) ids_.reserve(ids_.size() * 2 + 16);
  if (host.Serial() != 0 && hostSlot != kNoSlot && hostSlot >= byHostSlot_.size()) {
    // Grows with half as much again to spare: slot 10 gives 10 + 1 + 5 = 16 places.
    byHostSlot_.resize(hostSlot + 1 + hostSlot / 2, nullptr);
  }
  auto* entry = ::new (pool_.Allocate(sizeof(Entry))) Entry{};
  entry->host = host;
  entry->coroutine = coroutine;
  // The counter only grows and entries are appended, which keeps ids_ sorted for the search in
  // Find. Relaxed order is enough because only uniqueness matters.
  entry->id = g_nextRoutineId.fetch_add(1, std::memory_order_relaxed);
  entry->parent = parent;
  coroutine.promise().id = entry->id;
  if (host.Serial() != 0 && hostSlot != kNoSlot) {
    entry->hostSlot = hostSlot;
    // The new entry becomes the head of its slot's list, ahead of the older routines.
    Entry*& head = byHostSlot_[hostSlot];
    entry->nextOfHost = head;
    if (head != nullptr) head->prevOfHost = entry;
    head = entry;
  }
  ids_.push_back(entry->id);
  entries_.push_back(entry);
  return *entry;
}

// Clearing hostSlot at the end makes a second call do nothing.
void RoutineScheduler::Unlink(Entry& entry) {
  if (entry.hostSlot == kNoSlot) return;
  if (entry.prevOfHost != nullptr) {
    entry.prevOfHost->nextOfHost = entry.nextOfHost;
  } else {
    byHostSlot_[entry.hostSlot] = entry.nextOfHost;
  }
  if (entry.nextOfHost != nullptr) entry.nextOfHost->prevOfHost = entry.prevOfHost;
  entry.prevOfHost = entry.nextOfHost = nullptr;
  entry.hostSlot = kNoSlot;
}

// The returned handle may already be done, if the routine ended before its first wait.
RoutineHandle RoutineScheduler::Start(Behaviour& host, Routine routine) {
  const detail::RoutineCoroutine coroutine = routine.Release();
  if (!coroutine) throw std::invalid_argument("StartRoutine: the routine was already started");
  Entry& entry = Add(Ref<Behaviour>(&host), host.Slot(), coroutine, 0);
  const RoutineHandle handle(entry.id);
  Resume(entry);
  return handle;
}

// Returns 0 when there is nothing left to wait for: an empty routine, or one that ended in its
// first step. The child takes over its parent's host, so StopAll on that host stops both.
uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine child) {
  const detail::RoutineCoroutine coroutine = child.Release();
  if (!coroutine) return 0;
  const Entry* parent = Find(parentId);
  Entry& entry = parent != nullptr ? Add(parent->host, parent->hostSlot, coroutine, parentId)
                                   : Add(Ref<Behaviour>(), kNoSlot, coroutine, parentId);
  // Entries are freed only by a compaction outside every resume, so `entry` outlives this.
  const uint64_t id = entry.id;
  Resume(entry);
  return entry.done ? 0 : id;
}

// ids_ and entries_ run in parallel, so the position found in one is the index into the other.
RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
  const auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
  return it != ids_.end() && *it == id ? entries_[static_cast<size_t>(it - ids_.begin())] : nullptr;
}

bool RoutineScheduler::IsDone(uint64_t id) const {
  const Entry* entry = Find(id);
  return entry == nullptr || entry->cancelled || entry->done;
}

void RoutineScheduler::Resume(Entry& entry) {
  if (entry.cancelled || entry.done) return;
  // Drops the satisfied wait, so the kind stays None while the coroutine runs until it awaits
  // again.
  entry.coroutine.promise().wait = {};
  // While depth_ is above zero Compact does nothing, so no entry is freed under a running
  // coroutine. It is a count because a routine can start or resume others.
  ++depth_;
  entry.coroutine.resume();
  --depth_;
  entry.endOfFrame = entry.coroutine.promise().wait.kind == Kind::EndOfFrame;
  if (entry.coroutine.done()) Finish(entry);
}

// A child's exception is reported here and not passed on: the parent resumes as it would after a
// normal end.
void RoutineScheduler::Finish(Entry& entry) {
  entry.done = true;
  const std::exception_ptr error = entry.coroutine.promise().error;
  const std::string hostName = entry.host ? entry.host->ObjectName() : std::string("?");
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Player::Current()->ReportException("routine on '" + hostName + "'", e);
    } catch (...) {
      Player::Current()->ReportError("routine on '" + hostName + "'", "unknown exception");
    }
  }
  if (entry.parent == 0) return;
  Entry* parent = Find(entry.parent);
  // Resumes the parent only if it is suspended on this very child. During the child's first step
  // the parent has not recorded that wait yet, and resuming it then would be undefined behaviour.
  if (parent != nullptr && parent->coroutine.promise().wait.kind == Kind::Child &&
      parent->coroutine.promise().wait.child == entry.id) {
    Resume(*parent);
  }
}

// Only flags the entry, because the routine may be the one running. One that stops itself still
// runs on to its next wait and is then not resumed.
void RoutineScheduler::Stop(uint64_t id) {
  if (Entry* entry = Find(id)) {
    entry->cancelled = true;
    entry->done = true;
  }
}

void RoutineScheduler::StopAll(const Behaviour& host) {
  if (host.Slot() >= byHostSlot_.size()) return;
  for (Entry* entry = byHostSlot_[host.Slot()]; entry != nullptr; entry = entry->nextOfHost) {
    // A slot can be reused, so the serial tells this host's routines from those of an earlier
    // object.
    if (entry->host.Serial() != host.Serial()) continue;
    entry->cancelled = true;
    entry->done = true;
  }
}

bool RoutineScheduler::Ready(const Entry& entry, bool endOfFrame) const {
  const detail::RoutineWait& wait = entry.coroutine.promise().wait;
  // An end-of-frame wait may end in the frame it began, hence >= here, while the frame-based waits
  // below need a later frame.
  if (wait.kind == Kind::EndOfFrame) return endOfFrame && frame_ >= wait.frame;
  if (endOfFrame) return false;
  switch (wait.kind) {
    case Kind::NextFrame:
      return frame_ > wait.frame;
    case Kind::Seconds:
      return time_ >= wait.until;
    case Kind::Condition:
      // The condition is not called in the frame the wait began; an empty one counts as satisfied.
      return frame_ > wait.frame && (!wait.condition || wait.condition());
    case Kind::Async:
      return frame_ > wait.frame && (!wait.operation || wait.operation->IsDone());
    default:
      // Child waits end up here: Finish wakes the parent, not a pass.
      return false;
  }
}

void RoutineScheduler::ResumeAfterUpdate(int64_t frame, double gameTime) {
  // Set first, so that waits begun during this pass count from the new frame and time.
  SetClock(frame, gameTime);
  // Routines started during this pass first run at once and wait for a later pass.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    // Refers to the entry itself, not its place in the array, so it stays valid when a routine
    // started in this pass makes entries_ grow.
    Entry& entry = *entries_[i];
    if (entry.cancelled || entry.done) continue;
    if (!entry.host) {
      entry.cancelled = true;
      entry.done = true;
      continue;
    }
    if (Ready(entry, false)) Resume(entry);
  }
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame(int64_t frame) {
  frame_ = frame;
  // A routine that awaits EndOfFrame again during this pass is already behind the index, so it
  // waits for the next frame's pass.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = *entries_[i];
    // The entry tells which routines wait for this pass: the others' frames stay untouched.
    if (!entry.endOfFrame || entry.cancelled || entry.done || !entry.host) continue;
    if (Ready(entry, true)) Resume(entry);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  if (depth_ > 0) return;
  // In one sweep, in the order the entries were made (so also freed in allocation order): an
  // entry leaves its host's list before it is freed, so the list never holds a freed one.
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = *entries_[i];
    if (entry.cancelled || entry.done) {
      if (entry.coroutine) entry.coroutine.destroy();
      Unlink(entry);
      Release(entries_[i]);
      continue;
    }
    // Closes gaps in both arrays without changing the order: with ids 3, 5, 8 and 5 done, 8 moves
    // from index 2 to 1 and the ids stay sorted.
    if (kept != i) {
      entries_[kept] = entries_[i];
      ids_[kept] = ids_[i];
    }
    ++kept;
  }
  entries_.resize(kept);
  ids_.resize(kept);
}

// Still counts routines whose host is gone until a pass has flagged them.
size_t RoutineScheduler::ActiveCount() const {
  return static_cast<size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled && !e->done; }));
}

}  // namespace engine
