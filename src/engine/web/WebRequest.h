#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/player/AsyncOperation.h"

namespace engine {

class WebRequestSystem;

// How a web request ended.
enum class WebResult {
  InProgress,       // not sent yet, or in flight
  Success,          // a response with a status below 400
  ConnectionError,  // no response: refused, time-out, stall, failed name lookup, bad address
  ProtocolError,    // a response with a status of 400 or above
  Aborted,          // Abort was called while in flight
};

// One HTTP request, transferred in the background on the current Player's WebRequestSystem
// and polled once per frame on the main thread. Build it, adjust headers and time-outs, Send it
// once, then wait for the returned operation (a routine can co_await it). TLS certificates
// and host names are always verified. Main thread only.
//
// Ownership: the caller owns the request through the shared_ptr. Dropping the last reference
// while it is in flight aborts the transfer; nothing is reported for it.
class WebRequest {
 public:
  static std::shared_ptr<WebRequest> Get(std::string url);
  // A POST whose body is sent byte for byte. Without a "Content-Type" header the request says
  // "application/octet-stream".
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body);
  // A form post: the text is form-URL-encoded (EscapeForm) and sent with the content type
  // "application/x-www-form-urlencoded"; a later SetRequestHeader may override it.
  static std::shared_ptr<WebRequest> PostForm(std::string url, std::string_view text);

  // The form-URL encoding of text: letters, digits and "-._*" stay, a space becomes "+",
  // every other byte of the UTF-8 text becomes "%XX" (upper-case hex).
  static std::string EscapeForm(std::string_view text);

  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const { return url_; }
  const std::string& Method() const { return method_; }
  const std::string& Body() const { return body_; }

  // Sets a header, replacing one of the same name (names compare without case). Throws
  // std::invalid_argument for a name that is empty or holds ':' or a line break, or a value
  // with a line break: neither may change what else the request says.
  void SetRequestHeader(std::string_view name, std::string_view value);
  // The header's value, or null when it is not set.
  const std::string* RequestHeader(std::string_view name) const;

  // Whole-transfer limit in seconds; 0 or less means none (the default).
  void SetTimeout(int seconds) { timeoutSeconds_ = seconds; }
  int Timeout() const { return timeoutSeconds_; }
  // Fails the request when no byte has arrived for this many seconds; 0 or less means none
  // (the default). Independent of the whole-transfer limit.
  void SetStallTimeout(int seconds) { stallSeconds_ = seconds; }
  int StallTimeout() const { return stallSeconds_; }

  // Starts the transfer on the current Player. Throws std::logic_error when sent twice or
  // when no Player exists. The operation completes on the frame the transfer is seen to end.
  std::shared_ptr<AsyncOperation> Send();
  // Ends an in-flight transfer with WebResult::Aborted; does nothing otherwise.
  void Abort();

  bool IsDone() const { return result_ != WebResult::InProgress; }
  WebResult Result() const { return result_; }
  // A failure without a response (refused, time-out, stall, name lookup, bad address).
  bool IsNetworkError() const { return result_ == WebResult::ConnectionError; }
  // A response with a status of 400 or above.
  bool IsHttpError() const { return result_ == WebResult::ProtocolError; }
  // The HTTP status of the final response; 0 when none came.
  long ResponseCode() const { return responseCode_; }
  // The response body as received (also kept for HTTP errors).
  const std::string& Text() const { return text_; }
  // Empty on success. For an HTTP error the server's status line ("HTTP/1.1 404 Not Found");
  // otherwise the transfer library's description of the failure.
  const std::string& Error() const { return error_; }

 private:
  friend class WebRequestSystem;
  struct Transfer;

  WebRequest(std::string method, std::string url, std::string body);
  void Prepare();
  void Finish(int code);
  void Complete(WebResult result, std::string error);

  std::string method_;
  std::string url_;
  std::string body_;
  std::vector<std::pair<std::string, std::string>> headers_;
  int timeoutSeconds_ = 0;
  int stallSeconds_ = 0;

  WebResult result_ = WebResult::InProgress;
  long responseCode_ = 0;
  std::string text_;
  std::string error_;
  std::string statusLine_;

  std::unique_ptr<Transfer> transfer_;
  std::shared_ptr<WebRequestSystem> system_;
  std::shared_ptr<AsyncOperation> operation_;
};

}  // namespace engine
