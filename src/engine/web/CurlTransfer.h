#pragma once
#include <curl/curl.h>

#include "engine/web/WebRequest.h"

namespace engine {

// The transfer-library handles of one request in flight; kept out of WebRequest.h so that
// users of the engine never see the library's headers.
struct WebRequest::Transfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Transfer() = default;
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (headers != nullptr) curl_slist_free_all(headers);
  }
};

}  // namespace engine
