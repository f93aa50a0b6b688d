/*
 * Drives the curl transfers of web requests from the frame loop. Current finds or makes the system
 * for the running Player and hooks Poll into its input phase. Add puts a request's easy handle
 * into the multi handle and its pointer into active_, and Remove undoes both. Poll lets curl work,
 * then finishes the ended requests that are still in active_; membership in that set decides
 * whether a request pointer may still be used.
 */
#include "engine/web/WebRequestSystem.h"

#include <mutex>
#include <stdexcept>
#include <vector>

#include "engine/player/Player.h"
#include "engine/web/CurlTransfer.h"

namespace engine {

struct WebRequestSystem::Multi {
  CURLM* handle = nullptr;
};

namespace {

// The system belongs to the Player through its input-phase hook, which owns this link; the
// weak reference below therefore expires with the Player, and a later Player gets its own.
struct PlayerLink {
  Player* player = nullptr;
  std::shared_ptr<WebRequestSystem> system;
};

std::weak_ptr<PlayerLink>& CurrentLink() {
  static std::weak_ptr<PlayerLink> link;
  return link;
}

}  // namespace

std::shared_ptr<WebRequestSystem> WebRequestSystem::Current() {
  Player* player = Player::Current();
  if (player == nullptr) throw std::logic_error("web requests need a running Player");
  // A live link is reused only if it belongs to this very Player; one still held by another
  // Player's hook does not count.
  if (const auto link = CurrentLink().lock(); link && link->player == player) return link->system;
  auto link =
      std::make_shared<PlayerLink>(PlayerLink{player, std::make_shared<WebRequestSystem>()});
  player->AddPhaseHook(FramePhase::Input, [link] { link->system->Poll(); });
  CurrentLink() = link;
  return link->system;
}

WebRequestSystem::WebRequestSystem() : multi_(std::make_unique<Multi>()) {
  static std::once_flag global;
  std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_->handle = curl_multi_init();
  if (multi_->handle == nullptr) throw std::runtime_error("could not create the web transfer set");
}

WebRequestSystem::~WebRequestSystem() {
  curl_multi_cleanup(multi_->handle);
}

void WebRequestSystem::Add(WebRequest& request) {
  const CURLMcode code = curl_multi_add_handle(multi_->handle, request.transfer_->easy);
  if (code != CURLM_OK) {
    // A request that curl refuses never enters active_, so a later Remove does nothing for it.
    request.Complete(WebResult::ConnectionError, curl_multi_strerror(code));
    return;
  }
  active_.insert(&request);
}

void WebRequestSystem::Remove(WebRequest& request) {
  if (active_.erase(&request) == 0) return;
  curl_multi_remove_handle(multi_->handle, request.transfer_->easy);
}

void WebRequestSystem::Poll() {
  if (active_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_->handle, &running);
  // Take every finished transfer out first: completing one runs code that may start, abort or
  // drop others.
  struct Finished {
    WebRequest* request;
    CURL* easy;
    CURLcode result;
  };
  std::vector<Finished> finished;
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_->handle, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    void* owner = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
    // The fields are copied because curl's message does not survive the removal of its easy
    // handle.
    finished.push_back(
        {static_cast<WebRequest*>(owner), message->easy_handle, message->data.result});
  }
  for (const auto& [request, easy, result] : finished) {
    // The set is searched by pointer value first, so a request dropped by an earlier completion is
    // not dereferenced. The handle comparison then tells apart a new request made at the same
    // address.
    if (!active_.contains(request) || request->transfer_->easy != easy) continue;
    Remove(*request);
    request->Finish(result);
  }
}

void WebRequestSystem::Wait(int timeoutMs) {
  if (active_.empty()) return;
  curl_multi_poll(multi_->handle, nullptr, 0, timeoutMs, nullptr);
}

}  // namespace engine
