#include "threads/ThreadManager.h"

#include <algorithm>

#include "engine/console/Console.h"

namespace Orvo {

std::shared_ptr<OVThread> ThreadManager::NewThread(OVThreadRunning running,
                                                   OVThreadCallback callback) {
  auto thread = std::make_shared<OVThread>(std::move(running), std::move(callback));
  threads.push_back(thread);
  return thread;
}

void ThreadManager::AddActionForEngineMainThread(Action a) {
  const std::lock_guard lock(thisLock);
  engineMainThreadActionList.push_back(std::move(a));
}

void ThreadManager::Init() {
  threads.clear();
}

void ThreadManager::Restart() {
  Dispose();
}

void ThreadManager::Dispose() {
  DisposeOVThreads();
  DisposeThreadActionList();
}

void ThreadManager::OnDestroy() {
  Dispose();
}

void ThreadManager::Update() {
  TickOVThreads();
  TickThreadActionList();
}

void ThreadManager::TickOVThreads() {
  if (threads.empty()) return;
  removeThreads.clear();
  // Callbacks may start workers or dispose the manager: walk a copy of the list.
  const std::vector<std::shared_ptr<OVThread>> visiting = threads;
  for (const auto& thread : visiting) {
    // Read before delivering, so that every event sent before the exit, the finish event
    // included, is delivered before the worker is forgotten.
    const bool exited = thread->HasExit();
    thread->Tick();
    if (exited) removeThreads.push_back(thread);
  }
  std::erase_if(threads, [this](const std::shared_ptr<OVThread>& thread) {
    return std::find(removeThreads.begin(), removeThreads.end(), thread) != removeThreads.end();
  });
  removeThreads.clear();
}

void ThreadManager::TickThreadActionList() {
  std::vector<Action> actions;
  {
    const std::lock_guard lock(thisLock);
    if (engineMainThreadActionList.empty()) return;
    actions.swap(engineMainThreadActionList);
  }
  for (size_t i = 0; i < actions.size(); ++i) {
    try {
      if (actions[i]) actions[i]();
    } catch (...) {
      // The failure is the engine's to report; what has not run yet goes first next frame.
      const std::lock_guard lock(thisLock);
      engineMainThreadActionList.insert(engineMainThreadActionList.begin(),
                                        std::make_move_iterator(actions.begin() + i + 1),
                                        std::make_move_iterator(actions.end()));
      throw;
    }
  }
}

void ThreadManager::DisposeOVThreads() {
  for (const auto& thread : threads) {
    const std::string id = thread->Id();
    if (thread->Forget()) {
      engine::Console::LogError("ThreadManager: worker " + (id.empty() ? "(starting)" : id) +
                                " cannot be aborted; it is detached and may run to its end");
    }
  }
  threads.clear();
}

void ThreadManager::DisposeThreadActionList() {
  const std::lock_guard lock(thisLock);
  engineMainThreadActionList.clear();
}

}  // namespace Orvo
