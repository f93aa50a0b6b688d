#include "engine/player/RoutineScheduler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/object/Behaviour.h"
#include "engine/player/Player.h"

namespace engine {

using Kind = detail::RoutineWait::Kind;

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

void RoutineScheduler::Clear() {
  auto entries = std::move(entries_);
  entries_.clear();
  byId_.clear();
  byHost_.clear();
  for (auto& entry : entries) {
    if (entry->coroutine) entry->coroutine.destroy();
  }
}

RoutineScheduler::Entry& RoutineScheduler::Add(Ref<Behaviour> host,
                                               detail::RoutineCoroutine coroutine,
                                               uint64_t parent) {
  auto entry = std::make_unique<Entry>();
  entry->host = host;
  entry->coroutine = coroutine;
  entry->id = nextId_++;
  entry->parent = parent;
  coroutine.promise().id = entry->id;
  byId_.emplace(entry->id, entry.get());
  byHost_[entry->host.Serial()].push_back(entry.get());
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

RoutineHandle RoutineScheduler::Start(Behaviour& host, Routine routine) {
  const detail::RoutineCoroutine coroutine = routine.Release();
  if (!coroutine) throw std::invalid_argument("StartRoutine: the routine was already started");
  Entry& entry = Add(Ref<Behaviour>(&host), coroutine, 0);
  RoutineHandle handle(entry.id, entry.done);
  Resume(entry);
  return handle;
}

uint64_t RoutineScheduler::StartChild(uint64_t parentId, Routine child) {
  const detail::RoutineCoroutine coroutine = child.Release();
  if (!coroutine) return 0;
  const Entry* parent = Find(parentId);
  Entry& entry = Add(parent ? parent->host : Ref<Behaviour>(), coroutine, parentId);
  const uint64_t id = entry.id;
  const auto done = entry.done;
  Resume(entry);
  return *done ? 0 : id;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) {
  const auto it = byId_.find(id);
  return it != byId_.end() ? it->second : nullptr;
}

void RoutineScheduler::Resume(Entry& entry) {
  if (entry.cancelled || *entry.done) return;
  entry.coroutine.promise().wait = {};
  ++depth_;
  entry.coroutine.resume();
  --depth_;
  if (entry.coroutine.done()) Finish(entry);
}

void RoutineScheduler::Finish(Entry& entry) {
  *entry.done = true;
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
  if (parent != nullptr && parent->coroutine.promise().wait.kind == Kind::Child &&
      parent->coroutine.promise().wait.child == entry.id) {
    Resume(*parent);
  }
}

void RoutineScheduler::Stop(uint64_t id) {
  if (Entry* entry = Find(id)) {
    entry->cancelled = true;
    *entry->done = true;
  }
}

void RoutineScheduler::StopAll(const Behaviour& host) {
  const auto it = byHost_.find(host.Serial());
  if (it == byHost_.end()) return;
  for (Entry* entry : it->second) {
    entry->cancelled = true;
    *entry->done = true;
  }
}

bool RoutineScheduler::Ready(const Entry& entry, bool endOfFrame) const {
  const detail::RoutineWait& wait = entry.coroutine.promise().wait;
  if (wait.kind == Kind::EndOfFrame) return endOfFrame && frame_ >= wait.frame;
  if (endOfFrame) return false;
  switch (wait.kind) {
    case Kind::NextFrame:
      return frame_ > wait.frame;
    case Kind::Seconds:
      return time_ >= wait.until;
    case Kind::Condition:
      return frame_ > wait.frame && (!wait.condition || wait.condition());
    case Kind::Async:
      return frame_ > wait.frame && (!wait.operation || wait.operation->IsDone());
    default:
      return false;
  }
}

void RoutineScheduler::ResumeAfterUpdate(int64_t frame, double gameTime) {
  SetClock(frame, gameTime);
  // Routines started during this pass first run at once and wait for a later pass.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = *entries_[i];
    if (entry.cancelled || *entry.done) continue;
    if (!entry.host) {
      entry.cancelled = true;
      *entry.done = true;
      continue;
    }
    if (Ready(entry, false)) Resume(entry);
  }
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame(int64_t frame) {
  frame_ = frame;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& entry = *entries_[i];
    if (entry.cancelled || *entry.done || !entry.host) continue;
    if (Ready(entry, true)) Resume(entry);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  if (depth_ > 0) return;
  auto finished = [this](const std::unique_ptr<Entry>& entry) {
    if (!entry->cancelled && !*entry->done) return false;
    if (entry->coroutine) entry->coroutine.destroy();
    byId_.erase(entry->id);
    if (const auto it = byHost_.find(entry->host.Serial()); it != byHost_.end()) {
      std::erase(it->second, entry.get());
      if (it->second.empty()) byHost_.erase(it);
    }
    return true;
  };
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), finished), entries_.end());
}

size_t RoutineScheduler::ActiveCount() const {
  return static_cast<size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](const auto& e) { return !e->cancelled && !*e->done; }));
}

}  // namespace engine
