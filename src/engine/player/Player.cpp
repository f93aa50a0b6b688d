#include "engine/player/Player.h"

#include <algorithm>

#include "engine/console/Console.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/TeardownBatch.h"
#include "engine/player/ObjectMessages.h"

namespace engine {

Player::Player(PlayerSettings settings)
    : previous_(current_),
      clock_(settings.clock ? std::move(settings.clock) : std::make_unique<RealClock>()),
      app_(std::move(settings.application)),
      headless_(settings.headless) {
  current_ = this;
}

Player::~Player() {
  Shutdown();
  // Tear the scenes down while this Player is still current: hooks may look things up.
  routines_.Clear();
  for (Scene* scene : scenes_.LoadedScenes()) {
    while (!scene->Roots().empty())
      Object::DestroyImmediate(scene->Roots().back()->GetGameObject());
  }
  // Behaviours still listed are freed with the object table, after the lists.
  for (const std::vector<Behaviour*>& list : frameLists_) {
    for (Behaviour* b : list) {
      if (b != nullptr) b->player_ = nullptr;
    }
  }
  if (current_ == this) current_ = previous_;
}

void Player::RegisterBehaviour(Behaviour& behaviour) {
  if (behaviour.registered_) return;
  behaviour.registered_ = true;
  behaviours_.emplace_back(&behaviour);
  behaviour.player_ = this;
  for (int list = 0; list < 3; ++list) {
    if ((behaviour.frameHooks_ & (1u << list)) == 0) continue;
    behaviour.frameSlots_[list] = static_cast<int32_t>(frameLists_[list].size());
    frameLists_[list].push_back(&behaviour);
  }
}

void Player::UnlistBehaviour(Behaviour& behaviour) {
  for (int list = 0; list < 3; ++list) {
    int32_t& slot = behaviour.frameSlots_[list];
    if (slot < 0) continue;
    frameLists_[list][static_cast<size_t>(slot)] = nullptr;
    ++frameListDead_[list];
    slot = -1;
  }
  behaviour.player_ = nullptr;
  ++unlisted_;
}

void Player::CompactFrameList(int list) {
  std::vector<Behaviour*>& items = frameLists_[list];
  std::erase(items, nullptr);
  for (size_t i = 0; i < items.size(); ++i)
    items[i]->frameSlots_[list] = static_cast<int32_t>(i);
  frameListDead_[list] = 0;
}

void Player::QueueStart(Behaviour& behaviour) {
  starts_.emplace_back(&behaviour);
}

void Player::QueueDestroy(Object& object) {
  destroyQueue_.emplace_back(&object);
}

void Player::AddQuitHook(std::function<void()> hook) {
  quitHooks_.push_back(std::move(hook));
}

void Player::PostApplicationPause(bool paused) {
  messages_.emplace_back(0, paused);
}
void Player::PostApplicationFocus(bool focused) {
  messages_.emplace_back(1, focused);
}

int Player::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
  const int id = nextHookId_++;
  phaseHooks_.push_back({id, phase, std::move(hook)});
  return id;
}

void Player::RemovePhaseHook(int id) {
  std::erase_if(phaseHooks_, [id](const PhaseHook& h) { return h.id == id; });
}

void Player::SetErrorHandler(std::function<void(const std::string&)> handler) {
  errorHandler_ = std::move(handler);
}

void Player::ReportException(std::string_view where, const std::exception& error) {
  ReportError(where, error.what());
}

void Player::ReportError(std::string_view where, std::string_view message) {
  ++errorCount_;
  const std::string line = std::string(message) + "\n  (uncaught in " + std::string(where) + ")";
  Console::LogError(line);
  if (errorHandler_) errorHandler_(line);
}

void Player::Quit(int exitCode) {
  if (quitRequested_) return;
  quitRequested_ = true;
  exitCode_ = exitCode;
}

void Player::AdvanceTime() {
  const double target = targetFrameRate_ > 0 ? 1.0 / targetFrameRate_ : 0.0;
  const double step = std::min(clock_->BeginFrame(target), time_.maximumDeltaTime);
  time_.unscaledDeltaTime = step;
  time_.deltaTime = step * time_.timeScale;
  time_.unscaledTime += step;
  time_.time += time_.deltaTime;
  ++time_.frameCount;
  fixedAccumulator_ += time_.deltaTime;
}

void Player::Step() {
  inFrame_ = true;
  AdvanceTime();
  routines_.SetClock(time_.frameCount, time_.time);
  scenes_.ApplyPending();
  DeliverMessages();
  RunPhase(FramePhase::Input);
  RunStarts();
  RunFixedSteps();
  RunFrameHook<static_cast<int>(Behaviour::Hook::Update)>();
  routines_.ResumeAfterUpdate(time_.frameCount, time_.time);
  RunPhase(FramePhase::Tweens);
  RunFrameHook<static_cast<int>(Behaviour::Hook::LateUpdate)>();
  RunPhase(FramePhase::Layout);
  RunPhase(FramePhase::Render);
  routines_.ResumeEndOfFrame(time_.frameCount);
  RunPhase(FramePhase::FrameEnd);
  DestroyQueued();
  // Handles of behaviours freed by now.
  if (unlisted_ > behaviours_.size() / 4 + 16) {
    std::erase_if(behaviours_, [](const Ref<Behaviour>& r) { return r.IsNull(); });
    unlisted_ = 0;
  }
  inFrame_ = false;
}

int Player::Run(int64_t maxFrames) {
  for (int64_t frame = 0; !quitRequested_ && (maxFrames < 0 || frame < maxFrames); ++frame) {
    Step();
  }
  Shutdown();
  return exitCode_;
}

void Player::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  for (const Ref<Behaviour>& ref : std::vector<Ref<Behaviour>>(behaviours_)) {
    if (Behaviour* b = ref.Get(); b && b->IsActiveAndEnabled()) b->Call(Behaviour::Hook::Quit);
  }
  for (auto& hook : quitHooks_) {
    try {
      hook();
    } catch (const std::exception& e) {
      ReportException("quit hook", e);
    }
  }
}

void Player::DeliverMessages() {
  ObjectMessages::DeliverPending();
  const auto messages = std::move(messages_);
  messages_.clear();
  for (const auto& [kind, value] : messages) {
    for (const Ref<Behaviour>& ref : std::vector<Ref<Behaviour>>(behaviours_)) {
      if (Behaviour* b = ref.Get(); b && b->IsActiveAndEnabled()) {
        b->Call(kind == 0 ? Behaviour::Hook::Pause : Behaviour::Hook::Focus, value);
      }
    }
  }
}

void Player::RunPhase(FramePhase phase) {
  // Hooks may add or remove hooks: walk by id over a snapshot of the list. The snapshot's
  // storage is kept from frame to frame, so a frame with nothing new allocates nothing.
  std::vector<int> ids = std::move(phaseIds_);
  ids.clear();
  for (const PhaseHook& h : phaseHooks_) {
    if (h.phase == phase) ids.push_back(h.id);
  }
  for (const int id : ids) {
    const auto it = std::find_if(phaseHooks_.begin(), phaseHooks_.end(),
                                 [id](const PhaseHook& h) { return h.id == id; });
    if (it == phaseHooks_.end()) continue;
    const std::function<void()> hook = it->hook;
    try {
      hook();
    } catch (const std::exception& e) {
      ReportException("frame phase hook", e);
    }
  }
  phaseIds_ = std::move(ids);
}

void Player::RunStarts() {
  // Components enabled during a Start are started in the same pass.
  for (size_t i = 0; i < starts_.size(); ++i) {
    Behaviour* b = starts_[i].Get();
    if (b == nullptr || b->started_) continue;
    if (!b->IsActiveAndEnabled()) {
      b->startQueued_ = false;  // queued again when it next becomes live
      continue;
    }
    b->started_ = true;
    b->startQueued_ = false;
    b->Call(Behaviour::Hook::Start);
  }
  starts_.clear();
}

void Player::RunFixedSteps() {
  const double step = time_.fixedDeltaTime;
  if (step <= 0) return;
  // A frame never runs more physics steps than its capped step allows.
  const int maxSteps = static_cast<int>(time_.maximumDeltaTime / step) + 1;
  int steps = 0;
  const double savedDelta = time_.deltaTime;
  while (fixedAccumulator_ + 1e-9 >= step && steps < maxSteps) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    time_.deltaTime = step;
    RunFrameHook<static_cast<int>(Behaviour::Hook::FixedUpdate)>();
    time_.inFixedStep = false;
    ++steps;
  }
  if (steps == maxSteps) fixedAccumulator_ = std::min(fixedAccumulator_, step);
  time_.deltaTime = savedDelta;
}

template <int HookValue>
void Player::RunFrameHook() {
  constexpr auto hook = static_cast<Behaviour::Hook>(HookValue);
  constexpr int list = HookValue - static_cast<int>(Behaviour::Hook::FixedUpdate);
  static_assert(list >= 0 && list < 3, "a per-frame hook");
  // Behaviours registered during the pass wait for the next one; those torn down during it
  // have emptied their entries (teardown unlists them before it returns). Entries are read
  // afresh: hooks may grow the list.
  const size_t count = frameLists_[list].size();
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < count; ++i) {
    // Behaviours live apart on the heap; ask for one further on while this one's hook runs (a
    // prefetch never faults, and entries are live or null).
    if (i + kAhead < count) __builtin_prefetch(frameLists_[list][i + kAhead]);
    Behaviour* b = frameLists_[list][i];
    if (b != nullptr && b->started_ && b->live_) b->CallFrameHook<hook>();
  }
  if (frameListDead_[list] > frameLists_[list].size() / 4 + 16) CompactFrameList(list);
}

void Player::DestroyQueued() {
  // Destroying may queue more (OnDestroy hooks); finish them all in this frame.
  // The queue's storage is handed back once drained: a frame that destroys many objects is
  // usually followed by others, and regrowing it would reallocate (and copy) it each time.
  std::vector<Ref<Object>> queue;
  while (!destroyQueue_.empty()) {
    queue.swap(destroyQueue_);
    TeardownBatch::Run(queue);
    queue.clear();
    if (destroyQueue_.empty()) destroyQueue_.swap(queue);
  }
}

}  // namespace engine
