#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/player/Routine.h"
#include "lua/Callback.h"

namespace engine {
class WebRequest;
}

namespace Orvo {

// Single HTTP requests on the engine's web request, each reported to one callback on the main
// thread: (1, response body) on success, (0, error text) when the request ends with a status
// of 400 or above or a network error (the error text is also logged). Every request runs as a
// routine on a host behaviour (the network manager's for the class-level entry points): it is
// sent the frame it starts and calls back on a later frame; a request whose host is destroyed
// first never calls back. Any number may be in flight; their callbacks come in the order they
// finish. Main thread only.
class OVHttpClient {
 public:
  using HttpCallback = Callback<int, std::string>;

  // Setting: a request fails once no byte has arrived for this many seconds; 0 (the default)
  // leaves only each request's own time-out. Applies to requests started afterwards.
  static inline int StallTimeOut = 0;

  // The class-level entry points start their routine on the network manager's scene object.
  // Each throws std::invalid_argument when the callback is empty. timeOut is in seconds; 0 or
  // less means none.
  static void HttpGet(std::string url, HttpCallback callback, int timeOut);
  static void HttpPost(std::string url, std::string postData, HttpCallback callback, int timeOut);
  static void HttpPost2(std::string url, std::string postData, HttpCallback callback, int timeOut);
  static void GetFile(std::string url, HttpCallback callback);

  // The same on any host behaviour; the handle identifies the routine.
  static engine::RoutineHandle HttpGet(engine::Behaviour& host, std::string url,
                                       HttpCallback callback, int timeOut);
  static engine::RoutineHandle HttpPost(engine::Behaviour& host, std::string url,
                                        std::string postData, HttpCallback callback, int timeOut);
  static engine::RoutineHandle HttpPost2(engine::Behaviour& host, std::string url,
                                         std::string postData, HttpCallback callback, int timeOut);
  // A GET without time-out (packaged files read by address).
  static engine::RoutineHandle GetFile(engine::Behaviour& host, std::string url,
                                       HttpCallback callback);

  // The routines. Get: a GET with a time-out. Post: the bytes of postData as they are, with
  // "Content-Type: application/json;charset=utf-8". Post2: a form post of postData (form-URL
  // encoded) whose content type is then overridden with the same JSON type. ReadFile: a GET
  // without time-out.
  static engine::Routine Get(std::string url, HttpCallback callback, int timeOut);
  static engine::Routine Post(std::string url, std::string postData, HttpCallback callback,
                              int timeOut);
  static engine::Routine Post2(std::string url, std::string postData, HttpCallback callback,
                               int timeOut);
  static engine::Routine ReadFile(std::string url, HttpCallback callback);

  static constexpr const char* kJsonContentType = "application/json;charset=utf-8";

 private:
  static engine::Routine Transfer(std::shared_ptr<engine::WebRequest> request,
                                  HttpCallback callback);
  static engine::RoutineHandle Start(engine::Behaviour& host, const char* entry,
                                     const HttpCallback& callback, engine::Routine routine);
};

}  // namespace Orvo
