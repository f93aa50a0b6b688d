/*
 * Builds an HTTP request, hands its libcurl handle to the WebRequestSystem and records how it
 * ended. Send calls Prepare, which leaves transfer_ null if it fails; otherwise transfer_ marks
 * the request as in flight until Complete clears it. Finish and Abort both end in Complete, which
 * sets the result before it completes the operation that Send returned. The library writes
 * straight into text_ and statusLine_ and reads body_ in place, so the request must stay alive and
 * body_ unchanged during the transfer.
 */
#include "engine/web/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/web/CurlTransfer.h"
#include "engine/web/WebRequestSystem.h"

namespace engine {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative char values, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A line break in a name or value would end the header line and start another.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != text.npos;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // Any other count tells the library to abort the transfer.
  return size * count;
}

// Keeps the status line of the last response: after redirects and interim responses that is
// the one the request ends with.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) {
  const std::string_view line(data, size * count);
  // "HTTP/1.1 404 Not Found\r\n" is kept without its line end; Finish uses it as the error text.
  if (line.starts_with("HTTP/")) {
    std::string_view trimmed = line;
    while (!trimmed.empty() &&
           (trimmed.back() == '\r' || trimmed.back() == '\n' || trimmed.back() == ' ')) {
      trimmed.remove_suffix(1);
    }
    *static_cast<std::string*>(user) = std::string(trimmed);
  }
  return size * count;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::shared_ptr<WebRequest>(new WebRequest("GET", std::move(url), {}));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
  return std::shared_ptr<WebRequest>(new WebRequest("POST", std::move(url), std::move(body)));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, std::string_view text) {
  auto request = Post(std::move(url), EscapeForm(text));
  request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
  return request;
}

// A space becomes '+' and other bytes outside the plain set become %XX, '=' and '&' included: "a
// b&c" gives "a+b%26c". The reserve covers the worst case of three characters per byte.
std::string WebRequest::EscapeForm(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '*') {
      out.push_back(c);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

WebRequest::WebRequest(std::string method, std::string url, std::string body)
    : method_(std::move(method)), url_(std::move(url)), body_(std::move(body)) {}

WebRequest::~WebRequest() {
  // The handle has to leave the system before transfer_ is destroyed and frees it.
  if (transfer_ && system_) system_->Remove(*this);
}

// Setting a name again, in any letter case, replaces the value but keeps the first spelling and
// position.
void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (name.empty() || name.find(':') != name.npos || HasLineBreak(name) || HasLineBreak(value)) {
    throw std::invalid_argument("invalid request header \"" + std::string(name) + "\" for " + url_);
  }
  for (auto& [key, existing] : headers_) {
    if (SameName(key, name)) {
      existing = std::string(value);
      return;
    }
  }
  headers_.emplace_back(std::string(name), std::string(value));
}

// The pointer is valid only until the headers next change.
const std::string* WebRequest::RequestHeader(std::string_view name) const {
  for (const auto& [key, value] : headers_) {
    if (SameName(key, name)) return &value;
  }
  return nullptr;
}

std::shared_ptr<AsyncOperation> WebRequest::Send() {
  if (operation_) throw std::logic_error("web request to " + url_ + " was sent twice");
  system_ = WebRequestSystem::Current();
  operation_ = std::make_shared<AsyncOperation>();
  auto operation = operation_;
  Prepare();
  // If Prepare failed, it has already completed the operation, and nothing is added.
  if (transfer_) system_->Add(*this);
  return operation;
}

void WebRequest::Prepare() {
  auto transfer = std::make_unique<Transfer>();
  transfer->easy = curl_easy_init();
  if (transfer->easy == nullptr) {
    Complete(WebResult::ConnectionError, "could not create a transfer");
    return;
  }
  CURL* easy = transfer->easy;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  // Lets the request be found again from its handle.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &text_);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReadHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &statusLine_);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (timeoutSeconds_ > 0) {
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds_) * 1000L);
  }
  if (stallSeconds_ > 0) {
    // Ends a transfer that stays below one byte per second for stallSeconds_, so a slow but moving
    // one can go on.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds_));
  }
  if (method_ == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    // The library does not copy the body; the explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body_.data());
    if (!RequestHeader("Content-Type"))
      SetRequestHeader("Content-Type", "application/octet-stream");
    // Without this the library holds larger bodies back waiting for "100 Continue", which
    // many servers never send.
    if (!RequestHeader("Expect")) SetRequestHeader("Expect", "");
  }
  for (const auto& [name, value] : headers_) {
    // "Name;" is how the library sends a header with an empty value ("Name:" would remove it).
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // A failed append returns null and leaves the old list intact, so the result is checked before
    // it replaces the list that Transfer frees.
    curl_slist* extended = curl_slist_append(transfer->headers, line.c_str());
    if (extended == nullptr) {
      Complete(WebResult::ConnectionError, "out of memory for the request headers");
      return;
    }
    transfer->headers = extended;
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
  transfer_ = std::move(transfer);
}

void WebRequest::Abort() {
  if (!transfer_) return;
  // Removed first, since Complete frees the handle.
  system_->Remove(*this);
  Complete(WebResult::Aborted, "Request aborted");
}

void WebRequest::Finish(int code) {
  // Read before Complete, which frees the handle.
  curl_easy_getinfo(transfer_->easy, CURLINFO_RESPONSE_CODE, &responseCode_);
  const auto result = static_cast<CURLcode>(code);
  if (result != CURLE_OK) {
    const char* detail = transfer_->errorBuffer;
    Complete(WebResult::ConnectionError, *detail != 0 ? detail : curl_easy_strerror(result));
  } else if (responseCode_ >= 400) {
    // The library reports an HTTP error status as a successful transfer, so a 404 is sorted out
    // here.
    Complete(WebResult::ProtocolError,
             statusLine_.empty() ? "HTTP error " + std::to_string(responseCode_) : statusLine_);
  } else {
    Complete(WebResult::Success, {});
  }
}

void WebRequest::Complete(WebResult result, std::string error) {
  result_ = result;
  error_ = std::move(error);
  transfer_.reset();
  // Completing may run code that drops this request: nothing of it is touched afterwards.
  const std::shared_ptr<AsyncOperation> operation = operation_;
  operation->Complete();
}

}  // namespace engine
