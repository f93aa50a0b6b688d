/*
 * Runs each HTTP request as a routine on a host behaviour. The overloads without a host forward to
 * those with one, passing the network manager; these build the routine and hand it to Start, which
 * checks the callback and starts it. Get, Post, Post2 and ReadFile are plain functions that create
 * and configure the request at once, and they all end in Transfer, the one coroutine, which sends
 * it and reports the outcome.
 */
#include "net/OVHttpClient.h"

#include <stdexcept>

#include "core/Logger.h"
#include "engine/web/WebRequest.h"
#include "net/NetworkManager.h"

namespace Orvo {

namespace {

// Returns the pointer it was given so that the call can be nested in the one to Transfer.
// StallTimeOut is read here, which is why a later change does not reach a request that is already
// built.
std::shared_ptr<engine::WebRequest> WithTimeOuts(std::shared_ptr<engine::WebRequest> request,
                                                 int timeOut) {
  request->SetTimeout(timeOut);
  request->SetStallTimeout(OVHttpClient::StallTimeOut);
  return request;
}

}  // namespace

// `entry` serves only to name the public method in the exception text. The routine arrives already
// created, with its own copy of the callback.
engine::RoutineHandle OVHttpClient::Start(engine::Behaviour& host, const char* entry,
                                          const HttpCallback& callback, engine::Routine routine) {
  // Checked here rather than at completion, so the mistake surfaces where it was made.
  if (!callback)
    throw std::invalid_argument(std::string("OVHttpClient.") + entry + " needs a callback");
  return host.StartRoutine(std::move(routine));
}

void OVHttpClient::HttpGet(std::string url, HttpCallback callback, int timeOut) {
  // The handle from the host overload is dropped here, so a caller that needs to identify the
  // routine has to use that overload directly.
  HttpGet(*NetworkManager::Instance(), std::move(url), std::move(callback), timeOut);
}

void OVHttpClient::HttpPost(std::string url, std::string postData, HttpCallback callback,
                            int timeOut) {
  HttpPost(*NetworkManager::Instance(), std::move(url), std::move(postData), std::move(callback),
           timeOut);
}

void OVHttpClient::HttpPost2(std::string url, std::string postData, HttpCallback callback,
                             int timeOut) {
  HttpPost2(*NetworkManager::Instance(), std::move(url), std::move(postData), std::move(callback),
            timeOut);
}

void OVHttpClient::GetFile(std::string url, HttpCallback callback) {
  GetFile(*NetworkManager::Instance(), std::move(url), std::move(callback));
}

engine::RoutineHandle OVHttpClient::HttpGet(engine::Behaviour& host, std::string url,
                                            HttpCallback callback, int timeOut) {
  // The callback is copied into Get, not moved: Start receives the same object by reference and
  // tests it after the arguments are built, so a move could leave it looking at an emptied
  // callback.
  return Start(host, "HttpGet", callback, Get(std::move(url), callback, timeOut));
}

engine::RoutineHandle OVHttpClient::HttpPost(engine::Behaviour& host, std::string url,
                                             std::string postData, HttpCallback callback,
                                             int timeOut) {
  return Start(host, "HttpPost", callback,
               Post(std::move(url), std::move(postData), callback, timeOut));
}

engine::RoutineHandle OVHttpClient::HttpPost2(engine::Behaviour& host, std::string url,
                                              std::string postData, HttpCallback callback,
                                              int timeOut) {
  return Start(host, "HttpPost2", callback,
               Post2(std::move(url), std::move(postData), callback, timeOut));
}

engine::RoutineHandle OVHttpClient::GetFile(engine::Behaviour& host, std::string url,
                                            HttpCallback callback) {
  return Start(host, "GetFile", callback, ReadFile(std::move(url), callback));
}

engine::Routine OVHttpClient::Get(std::string url, HttpCallback callback, int timeOut) {
  return Transfer(WithTimeOuts(engine::WebRequest::Get(std::move(url)), timeOut),
                  std::move(callback));
}

engine::Routine OVHttpClient::Post(std::string url, std::string postData, HttpCallback callback,
                                   int timeOut) {
  auto request = engine::WebRequest::Post(std::move(url), std::move(postData));
  // Headers have to be set before the request reaches Transfer, which sends it.
  request->SetRequestHeader("Content-Type", kJsonContentType);
  return Transfer(WithTimeOuts(std::move(request), timeOut), std::move(callback));
}

engine::Routine OVHttpClient::Post2(std::string url, std::string postData, HttpCallback callback,
                                    int timeOut) {
  auto request = engine::WebRequest::PostForm(std::move(url), postData);
  request->SetRequestHeader("Content-Type", kJsonContentType);
  return Transfer(WithTimeOuts(std::move(request), timeOut), std::move(callback));
}

engine::Routine OVHttpClient::ReadFile(std::string url, HttpCallback callback) {
  // The 0 switches off only the overall time-out; WithTimeOuts still applies StallTimeOut, so with
  // a non-zero setting a read that stalls can fail.
  return Transfer(WithTimeOuts(engine::WebRequest::Get(std::move(url)), 0), std::move(callback));
}

// Both parameters are taken by value so that they live in the coroutine frame. References would
// dangle, since the caller's objects may be gone by the time the wait ends.
engine::Routine OVHttpClient::Transfer(std::shared_ptr<engine::WebRequest> request,
                                       HttpCallback callback) {
  // Suspends until the request has finished; the result, text and error are read only after that.
  co_await request->Send();
  // Exactly one of the two branches runs, so a routine that gets this far calls back once.
  if (request->Result() == engine::WebResult::Success) {
    callback(1, request->Text());
  } else {
    Logger::Log(request->Error());
    callback(0, request->Error());
  }
}

}  // namespace Orvo
