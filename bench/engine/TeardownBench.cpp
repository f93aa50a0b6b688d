// engine.teardown_20k: destroying 20,000 root objects, each a behaviour hosting a routine, in
// creation order in one frame, against four frames that destroy 5,000 each: a linear teardown
// gives a ratio near 1, a quadratic one near 4.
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

// Creates `count` hosts, then destroys them in creation order in one frame (timed).
void DestroyHosts(benchmark::State& state, engine::Player& player, int count) {
  state.PauseTiming();
  std::vector<engine::GameObject*> roots;
  roots.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    engine::GameObject* go = engine::GameObject::Create("host" + std::to_string(i));
    go->AddComponent<Host>()->StartRoutine(Forever());
    roots.push_back(go);
  }
  player.Step();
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
  for (auto _ : state)
    DestroyHosts(state, player, 20000);
}
void Baseline(benchmark::State& state) {
  engine::Player player(Virtual());
  for (auto _ : state) {
    for (int round = 0; round < 4; ++round)
      DestroyHosts(state, player, 5000);
  }
}
BENCHMARK(Subject)->Name("engine.teardown_20k/subject")->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)->Name("engine.teardown_20k/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
