// tween.update_10k: one frame of 10,000 running tweens of anchored x, against a loop that computes
// the same eased values and writes the same fields through plain pointers.
// tween.allocs_per_frame: heap allocations of such a frame.
#include <benchmark/benchmark.h>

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

std::vector<engine::RectTransform*> MakeRects() {
  std::vector<engine::RectTransform*> rects;
  for (int i = 0; i < kTweens; ++i) {
    rects.push_back(engine::GameObject::Create("r", engine::GameObject::TransformKind::Rect)
                        ->GetRectTransform());
  }
  return rects;
}

void Subject(benchmark::State& state) {
  engine::Player player;
  const auto rects = MakeRects();
  for (engine::RectTransform* r : rects)
    engine::tweens::AnchoredX(*r, 100, kDuration).SetEase(engine::Ease::OutCubic);
  auto& system = engine::TweenSystem::Current();
  system.Update(kStep, kStep);  // every tween has started

  orvo::bench::allocations = 0;
  orvo::bench::countAllocations = true;
  system.Update(kStep, kStep);
  orvo::bench::countAllocations = false;
  const auto allocations = static_cast<double>(orvo::bench::allocations.load());

  for (auto _ : state)
    system.Update(kStep, kStep);
  state.counters["VALUE tween.allocs_per_frame"] = allocations;
}
BENCHMARK(Subject)->Name("tween.update_10k/subject")->Unit(benchmark::kMicrosecond);

void Baseline(benchmark::State& state) {
  engine::Player player;
  const auto rects = MakeRects();
  struct Plain {
    engine::RectTransform* target;
    float from, to, elapsed;
  };
  std::vector<Plain> plain;
  for (engine::RectTransform* r : rects)
    plain.push_back({r, r->AnchoredPosition().x, 100, 0});
  for (auto _ : state) {
    for (Plain& p : plain) {
      p.elapsed += kStep;
      const float e = engine::Evaluate(engine::Ease::OutCubic, p.elapsed / kDuration);
      engine::Vector2 a = p.target->AnchoredPosition();
      a.x = p.from + (p.to - p.from) * e;
      p.target->SetAnchoredPosition(a);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Baseline)->Name("tween.update_10k/baseline")->Unit(benchmark::kMicrosecond);

}  // namespace
