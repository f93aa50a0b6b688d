#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/MonoSingleton.h"
#include "threads/OVThread.h"

namespace Orvo {

// Runs work on worker threads and brings what they report back to the main thread: each
// frame it delivers the workers' events (in creation order, each worker's in the order start,
// error, finish), then runs the actions queued for the main thread.
//
// Dispose (also Restart and destruction) abandons live workers and queued actions: C++ cannot
// abort a thread, so a live worker is detached and forgotten; nothing of it is delivered
// afterwards, and its thread may run its body to the end.
class ThreadManager : public MonoSingleton<ThreadManager> {
 public:
  static constexpr int THREAD_START = OVThread::THREAD_START;
  static constexpr int THREAD_FINISH = OVThread::THREAD_FINISH;
  static constexpr int THREAD_ERROR = OVThread::THREAD_ERROR;

  using OVThreadRunning = Orvo::OVThreadRunning;
  using OVThreadCallback = Orvo::OVThreadCallback;
  using Action = std::function<void()>;

  // Starts a worker at once and keeps it until its finish event is delivered. Either argument
  // may be empty: without a body the worker only reports start and finish; without a callback
  // nothing is delivered, though an error's text is still logged. Main thread.
  std::shared_ptr<OVThread> NewThread(OVThreadRunning running, OVThreadCallback callback);
  // Queues an action for the main thread's next tick, after that tick's worker events. An
  // action that throws leaves the tick (the engine reports it); the actions queued behind it
  // run on the next tick. Any thread, given a pointer to the manager taken on the main thread
  // (Instance is main-thread only) while the manager lives.
  void AddActionForEngineMainThread(Action a);

  // Live workers in creation order. Main thread.
  const std::vector<std::shared_ptr<OVThread>>& Threads() const { return threads; }

  void Dispose() override;
  // The same as Dispose.
  void Restart() override;

 protected:
  void Init() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void TickOVThreads();
  void TickThreadActionList();
  void DisposeOVThreads();
  void DisposeThreadActionList();

  std::vector<std::shared_ptr<OVThread>> threads;
  std::vector<std::shared_ptr<OVThread>> removeThreads;
  std::vector<Action> engineMainThreadActionList;
  std::mutex thisLock;
};

}  // namespace Orvo
