// The network manager's HTTP operations and the HTTP client's setting.
#include <stdexcept>
#include <string>

#include "bindings/BindingList.h"
#include "lua/Callback.h"
#include "lua/Class.h"
#include "net/NetworkManager.h"
#include "net/OVHttpClient.h"

namespace orvo::bindings {
namespace {

using Orvo::NetworkManager;
using Orvo::OVHttpClient;

// The binding layer lets a missing or nil argument stand for an unset callback, but these
// operations need one: such a call fits neither form and raises the operation's message,
// as any other misfit does.
OVHttpClient::HttpCallback Required(OVHttpClient::HttpCallback callback, const char* operation) {
  if (!callback) {
    throw std::invalid_argument(std::string("invalid arguments to Orvo.NetworkManager.") +
                                operation + "!");
  }
  return callback;
}

// Scripts may leave out the time-out; each operation is bound as two overloads so that a call
// fitting neither raises "invalid arguments to Orvo.NetworkManager.<operation>!".
void HttpGet(std::string url, OVHttpClient::HttpCallback callback) {
  NetworkManager::HttpGet(std::move(url), Required(std::move(callback), "HttpGet"));
}
void HttpGetTimed(std::string url, OVHttpClient::HttpCallback callback, int timeOut) {
  NetworkManager::HttpGet(std::move(url), Required(std::move(callback), "HttpGet"), timeOut);
}
void HttpPost(std::string url, std::string postData, OVHttpClient::HttpCallback callback) {
  NetworkManager::HttpPost(std::move(url), std::move(postData),
                           Required(std::move(callback), "HttpPost"));
}
void HttpPostTimed(std::string url, std::string postData, OVHttpClient::HttpCallback callback,
                   int timeOut) {
  NetworkManager::HttpPost(std::move(url), std::move(postData),
                           Required(std::move(callback), "HttpPost"), timeOut);
}
void HttpPost2(std::string url, std::string postData, OVHttpClient::HttpCallback callback) {
  NetworkManager::HttpPost2(std::move(url), std::move(postData),
                            Required(std::move(callback), "HttpPost2"));
}
void HttpPost2Timed(std::string url, std::string postData, OVHttpClient::HttpCallback callback,
                    int timeOut) {
  NetworkManager::HttpPost2(std::move(url), std::move(postData),
                            Required(std::move(callback), "HttpPost2"), timeOut);
}

}  // namespace

void BindHttp(lua::LuaState& state) {
  // Adds to the class BindNet registered.
  lua::Class<NetworkManager>(state, "Orvo.NetworkManager")
      .Static<&HttpGet, &HttpGetTimed>("HttpGet")
      .Static<&HttpPost, &HttpPostTimed>("HttpPost")
      .Static<&HttpPost2, &HttpPost2Timed>("HttpPost2");
  lua::Class<OVHttpClient>(state, "Orvo.OVHttpClient")
      .StaticField<&OVHttpClient::StallTimeOut>("StallTimeOut");
}

}  // namespace orvo::bindings
