// tween.update_10k: one frame of 10,000 running tweens of anchored x, against a loop that computes
// the same eased values and writes the same fields through plain pointers.
// tween.allocs_per_frame: heap allocations of such a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Player.h"
#include "engine/tween/Tweens.h"

#include "support/AllocationCounter.h"

namespace {

constexpr int kTweens = 10000;
constexpr float kStep = 1e-6f;  // tweens long enough never to end during the run
constexpr float kDuration = 1000;
constexpr engine::Ease kEase = engine::Ease::OutCubic;

// The 10,000 rect transforms, each with a running tween; the baseline writes the same fields.
struct Scene {
  Scene() {
    for (int i = 0; i < kTweens; ++i) {
      engine::RectTransform* r =
          engine::GameObject::Create("r", engine::GameObject::TransformKind::Rect)
              ->GetRectTransform();
      engine::tweens::AnchoredX(*r, 100, kDuration).SetEase(kEase);
      plain.push_back({r, 0, 100, 0});
    }
    system = &engine::TweenSystem::Current();
    system->Update(kStep, kStep);  // every tween has started
  }
  void Tweens() const { system->Update(kStep, kStep); }
  void Straight() {
    for (Plain& p : plain) {
      p.elapsed += kStep;
      const float e = engine::Evaluate(kEase, p.elapsed / kDuration);
      engine::Vector2 a = p.target->AnchoredPosition();
      a.x = p.from + (p.to - p.from) * e;
      p.target->SetAnchoredPosition(a);
    }
    benchmark::ClobberMemory();
  }

  struct Plain {
    engine::RectTransform* target;
    float from, to, elapsed;
  };
  engine::Player player;
  std::vector<Plain> plain;
  engine::TweenSystem* system = nullptr;
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The machine is shared: subject and baseline frames are timed in turn, round after round, and
// each side is reported by its median (the "metric" the ratio is taken of), so that load from
// elsewhere falls on both alike.
struct Medians {
  double subject = 0, baseline = 0;
};

const Medians& TheMedians() {
  static const Medians m = [] {
    using Clock = std::chrono::steady_clock;
    Scene& scene = TheScene();
    std::vector<double> a, b;
    for (int round = 0; round < 201; ++round) {
      const auto t0 = Clock::now();
      scene.Tweens();
      const auto t1 = Clock::now();
      scene.Straight();
      const auto t2 = Clock::now();
      a.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      b.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    std::nth_element(a.begin(), a.begin() + 100, a.end());
    std::nth_element(b.begin(), b.begin() + 100, b.end());
    return Medians{a[100], b[100]};
  }();
  return m;
}

void Subject(benchmark::State& state) {
  Scene& scene = TheScene();
  orvo::bench::allocations = 0;
  orvo::bench::countAllocations = true;
  scene.Tweens();
  orvo::bench::countAllocations = false;
  const auto allocations = static_cast<double>(orvo::bench::allocations.load());
  for (auto _ : state)
    scene.Tweens();
  state.counters["VALUE tween.allocs_per_frame"] = allocations;
  state.counters["metric"] = TheMedians().subject;
}
BENCHMARK(Subject)->Name("tween.update_10k/subject")->Unit(benchmark::kMicrosecond);

void Baseline(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state)
    scene.Straight();
  state.counters["metric"] = TheMedians().baseline;
}
BENCHMARK(Baseline)->Name("tween.update_10k/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
