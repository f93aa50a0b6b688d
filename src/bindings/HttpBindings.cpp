// The network manager's HTTP operations and the HTTP client's setting.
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

// Scripts may leave out the time-out; each operation is bound as two overloads so that a call
// fitting neither raises "invalid arguments to Orvo.NetworkManager.<operation>!".
void HttpGet(std::string url, OVHttpClient::HttpCallback callback) {
  NetworkManager::HttpGet(std::move(url), std::move(callback));
}
void HttpPost(std::string url, std::string postData, OVHttpClient::HttpCallback callback) {
  NetworkManager::HttpPost(std::move(url), std::move(postData), std::move(callback));
}
void HttpPost2(std::string url, std::string postData, OVHttpClient::HttpCallback callback) {
  NetworkManager::HttpPost2(std::move(url), std::move(postData), std::move(callback));
}

}  // namespace

void BindHttp(lua::LuaState& state) {
  // Adds to the class BindNet registered.
  lua::Class<NetworkManager>(state, "Orvo.NetworkManager")
      .Static<&HttpGet, &NetworkManager::HttpGet>("HttpGet")
      .Static<&HttpPost, &NetworkManager::HttpPost>("HttpPost")
      .Static<&HttpPost2, &NetworkManager::HttpPost2>("HttpPost2");
  lua::Class<OVHttpClient>(state, "Orvo.OVHttpClient")
      .StaticField<&OVHttpClient::StallTimeOut>("StallTimeOut");
}

}  // namespace orvo::bindings
