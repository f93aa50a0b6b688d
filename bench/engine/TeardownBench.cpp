// engine.teardown_20k: destroying 20,000 root objects, each a behaviour hosting a routine, in
// creation order in one frame, against four frames that destroy 5,000 each: a linear teardown
// gives a ratio near 1, a quadratic one near 4.
//
// Both cases start cold: after the (untimed) creation, a pass over a buffer larger than the
// caches evicts the new objects. Otherwise 5,000 hosts made just before their teardown would
// still sit in the caches while 20,000 would not, and the ratio would measure cache sizes
// rather than how the teardown scales. Work that grows faster than the count (a scan per
// destroyed object) still shows in full, as it is work on the data and not waiting for it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/player/Clock.h"
#include "engine/player/Player.h"
#include "engine/player/Routine.h"

namespace {

class Host : public engine::Behaviour {};

engine::Routine Forever() {
  for (;;)
    co_await engine::NextFrame{};
}

// More than this machine's caches hold; written so that no level keeps the objects.
class CacheEvictor {
 public:
  void Evict() {
    for (size_t i = 0; i < buffer_.size(); i += 64)
      buffer_[i] = static_cast<char>(buffer_[i] + 1);
    benchmark::DoNotOptimize(buffer_.data());
  }

 private:
  std::vector<char> buffer_ = std::vector<char>(96u << 20, 1);
};

// Creates `count` hosts, then destroys them in creation order in one frame (timed).
void DestroyHosts(benchmark::State& state, engine::Player& player, CacheEvictor& evictor,
                  int count) {
  state.PauseTiming();
  std::vector<engine::GameObject*> roots;
  roots.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = engine::GameObject::Create("host" + std::to_string(i));
    go->AddComponent<Host>()->StartRoutine(Forever());
    roots.push_back(go);
  }
  player.Step();
  evictor.Evict();
  state.ResumeTiming();
  for (engine::GameObject* go : roots)
    engine::Object::Destroy(go);
  player.Step();
}

// Virtual time: frames never wait for a frame rate.
engine::PlayerSettings Virtual() {
  engine::PlayerSettings settings;
  settings.clock = std::make_unique<engine::VirtualClock>(1.0 / 30);
  return settings;
}

void Subject(benchmark::State& state) {
  engine::Player player(Virtual());
  CacheEvictor evictor;
  for (auto _ : state)
    DestroyHosts(state, player, evictor, 20000);
}
void Baseline(benchmark::State& state) {
  engine::Player player(Virtual());
  CacheEvictor evictor;
  for (auto _ : state) {
    for (int round = 0; round < 4; ++round)
      DestroyHosts(state, player, evictor, 5000);
  }
}
BENCHMARK(Subject)->Name("engine.teardown_20k/subject")->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)->Name("engine.teardown_20k/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
