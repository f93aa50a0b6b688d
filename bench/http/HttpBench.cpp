// http.concurrent_200: 200 GETs in flight at once through the HTTP client (one transfer set
// polled once per frame) against the same 200 GETs made one after another with libcurl's easy
// interface on one reused handle. The server answers after 2 ms, a modest stand-in for the
// latency of a real server, which is what requests in flight at once save.
// http.concurrent_200_loopback: the same against answers without delay, where both sides only
// measure the per-request CPU cost of the transfer library and the sockets.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/player/Clock.h"
#include "engine/player/Player.h"
#include "engine/web/WebRequestSystem.h"
#include "httpclient/LocalServer.h"
#include "net/OVHttpClient.h"

namespace {

constexpr int kRequests = 200;
constexpr const char* kDelayed = "/delay/2";
constexpr const char* kImmediate = "/hello";

orvo::test::LocalServer& Server() {
  static orvo::test::LocalServer server(kRequests);
  return server;
}

class Host : public engine::Behaviour {};

void Concurrent(benchmark::State& state, const char* path) {
  const std::string url = Server().Url(path);
  engine::PlayerSettings settings;
  settings.clock = std::make_unique<engine::VirtualClock>(1.0 / 30.0);
  engine::Player player(std::move(settings));
  Host* host = engine::GameObject::Create("host")->AddComponent<Host>();
  for (auto _ : state) {
    int ok = 0;
    int done = 0;
    const auto count = [&](int result, const std::string&) {
      ++done;
      ok += result;
    };
    for (int i = 0; i < kRequests; ++i) {
      Orvo::OVHttpClient::HttpGet(*host, url, std::function<void(int, std::string)>(count), 30);
    }
    while (done < kRequests) {
      player.Step();
      engine::WebRequestSystem::Current()->Wait(5);
    }
    if (ok != kRequests) state.SkipWithError("a request failed");
  }
}

size_t Discard(char*, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(size * count, ' ');
  return size * count;
}

void Sequential(benchmark::State& state, const char* path) {
  const std::string url = Server().Url(path);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 30000L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  for (auto _ : state) {
    int ok = 0;
    for (int i = 0; i < kRequests; ++i) {
      body.clear();
      long status = 0;
      if (curl_easy_perform(easy) == CURLE_OK &&
          curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200) {
        ++ok;
      }
    }
    if (ok != kRequests) state.SkipWithError("a request failed");
  }
  curl_easy_cleanup(easy);
}

}  // namespace

BENCHMARK_CAPTURE(Concurrent, delayed, kDelayed)
    ->Name("http.concurrent_200/subject")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Sequential, delayed, kDelayed)
    ->Name("http.concurrent_200/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Concurrent, immediate, kImmediate)
    ->Name("http.concurrent_200_loopback/subject")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Sequential, immediate, kImmediate)
    ->Name("http.concurrent_200_loopback/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
