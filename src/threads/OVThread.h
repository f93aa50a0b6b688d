#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Orvo {

// A worker's body: runs on the worker thread.
using OVThreadRunning = std::function<void()>;
// A worker's callback: (state, msg), called on the main thread.
using OVThreadCallback = std::function<void(int, const std::string&)>;

// One event a worker reports: THREAD_START, THREAD_ERROR or THREAD_FINISH with its text.
struct OVThreadEvent {
  int state = 0;
  std::string msg;
};

// One worker thread, started by its constructor. The worker reports start, error (only when
// its body throws) and finish, in that order; Tick delivers what it reported so far to the
// callback on the main thread.
//
// Ownership: the ThreadManager's list and whoever keeps the returned pointer. The worker
// thread shares the event list and body with this object, so an abandoned (Forget) worker
// may run to its end after this object is gone. Destroying an exited worker joins its thread;
// destroying a live one detaches it.
class OVThread {
 public:
  static constexpr int THREAD_START = 0;
  static constexpr int THREAD_FINISH = 1;
  static constexpr int THREAD_ERROR = -1;

  OVThread(OVThreadRunning running, OVThreadCallback callback);
  ~OVThread();
  OVThread(const OVThread&) = delete;
  OVThread& operator=(const OVThread&) = delete;

  // Queues an event for the next Tick. Any thread.
  void SendEventFromThread(int state, std::string msg);
  // Set once the worker has sent its last event. Any thread.
  bool HasExit() const;
  // The worker's id as its events carry it; empty until the worker has started. Any thread.
  std::string Id() const;

  // Delivers the pending events in order: the callback for each, then, for THREAD_ERROR, the
  // text logged as an error. An exception from the callback is logged as "Got exception :"
  // and its message, and the rest of the batch is dropped. Main thread.
  void Tick();
  // Abandons the worker: nothing more is delivered, the callback is released, and a thread
  // still running is detached (C++ cannot stop it; it runs its body to the end). Returns true
  // when the thread was still running. Main thread.
  bool Forget();

 private:
  // What the worker thread shares with this object.
  struct Shared {
    std::atomic<bool> hasExit{false};
    std::atomic<long> id{0};
    OVThreadRunning running;
    std::mutex evtsLock;
    std::vector<OVThreadEvent> threadEvts;
    void Send(int state, std::string msg);
  };
  static void threadRunning(const std::shared_ptr<Shared>& shared);
  void Release();

  std::shared_ptr<Shared> shared_;
  OVThreadCallback callback;
  std::thread thread;
  bool forgotten_ = false;
};

}  // namespace Orvo
