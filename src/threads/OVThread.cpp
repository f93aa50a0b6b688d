/*
 * Runs a body on its own thread and carries its reports to whichever thread calls Tick. Events
 * pass through a mutex-guarded list in Shared, which the worker and the owning object both keep
 * alive, so either may end first. The callback stays with the owner and is out of the worker's
 * reach.
 */
#include "threads/OVThread.h"

#include <cxxabi.h>
#include <unistd.h>

#include <exception>
#include <typeinfo>

#include "core/Logger.h"

namespace Orvo {

namespace {

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. "St13runtime_error"
  // becomes "std::runtime_error"; if demangling fails, the raw name is used.
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? name.get() : type.name();
}

// The error's type and message; C++ exceptions carry no stack trace.
std::string Describe(const std::exception& error) {
  return TypeName(typeid(error)) + ": " + error.what();
}

}  // namespace

OVThread::OVThread(OVThreadRunning running, OVThreadCallback eventCallback)
    : shared_(std::make_shared<Shared>()), callback(std::move(eventCallback)) {
  // Must precede the thread's start, because the worker reads the body without a lock.
  shared_->running = std::move(running);
  thread = std::thread(&OVThread::threadRunning, shared_);
}

OVThread::~OVThread() {
  Release();
}

void OVThread::Shared::Send(int state, std::string msg) {
  const std::lock_guard lock(evtsLock);
  threadEvts.push_back({state, std::move(msg)});
}

void OVThread::SendEventFromThread(int state, std::string msg) {
  shared_->Send(state, std::move(msg));
}

bool OVThread::HasExit() const {
  return shared_->hasExit.load(std::memory_order_acquire);
}

std::string OVThread::Id() const {
  const long id = shared_->id.load(std::memory_order_acquire);
  return id == 0 ? std::string() : std::to_string(id);
}

void OVThread::threadRunning(const std::shared_ptr<Shared>& shared) {
  std::this_thread::yield();
  const long numericId = gettid();
  // Stored before THREAD_START is queued, so a callback handling that event finds Id() filled.
  shared->id.store(numericId, std::memory_order_release);
  const std::string id = std::to_string(numericId);
  shared->Send(THREAD_START, id);
  if (shared->running) {
    try {
      shared->running();
    } catch (abi::__forced_unwind&) {
      throw;  // thread cancellation must unwind
    } catch (const std::exception& error) {
      shared->Send(THREAD_ERROR, id + "ThreadManager " + error.what() + Describe(error));
    } catch (...) {
      shared->Send(THREAD_ERROR, id + "ThreadManager unknown error" + "unknown exception type");
    }
  }
  // Also reached after an error, so a failed body still ends with a finish event.
  shared->Send(THREAD_FINISH, id);
  // Set after the last Send: whoever reads true through HasExit then finds all the worker's own
  // events already queued.
  shared->hasExit.store(true, std::memory_order_release);
}

void OVThread::Tick() {
  if (forgotten_) return;
  std::vector<OVThreadEvent> events;
  {
    const std::lock_guard lock(shared_->evtsLock);
    // Taking the list under the lock and delivering outside it lets a callback send events without
    // deadlock; those wait for the next Tick.
    events.swap(shared_->threadEvts);
  }
  // Keeps the callback alive should it forget this worker (a Dispose from inside it).
  const OVThreadCallback current = callback;
  try {
    for (const OVThreadEvent& event : events) {
      // The callback may have called Forget on the previous event, which drops the rest of the
      // batch.
      if (forgotten_) return;
      if (current) current(event.state, event.msg);
      if (event.state == THREAD_ERROR) Logger::LogError(event.msg);
    }
  } catch (const std::exception& error) {
    Logger::LogError(std::string("Got exception :") + error.what());
  }
}

bool OVThread::Forget() {
  forgotten_ = true;
  callback = nullptr;
  // Read before Release, which checks again: a worker that exits in between is reported as live
  // yet joined.
  const bool live = !HasExit();
  Release();
  return live;
}

void OVThread::Release() {
  // False once joined or detached, so the destructor does nothing after Forget. Destroying a
  // std::thread that is still joinable would terminate the process.
  if (!thread.joinable()) return;
  // An exited worker only has to return from its wrapper, so joining it is immediate.
  if (HasExit()) {
    thread.join();
  } else {
    thread.detach();
  }
}

}  // namespace Orvo
