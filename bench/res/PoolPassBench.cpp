// res.pool_pass_allocs: heap allocations of one auto-release pass over 1,000 bundle holders and
// 10,000 asset holders (retained, so nothing is released), on a frame that checks the asset
// holders.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/content/Bundle.h"
#include "engine/content/Texture2D.h"
#include "engine/player/Player.h"
#include "resources/AutoReleasePool.h"

#include "support/AllocationCounter.h"

namespace {

void PoolPass(benchmark::State& state) {
  engine::Player player;
  auto* pool = Orvo::AutoReleasePool::Instance();
  std::vector<std::shared_ptr<Orvo::TimeObject>> bundles;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "bundle_" + std::to_string(i) + ".ov";
    bundles.push_back(Orvo::TimeObject::Create(
        engine::Bundle::Open(name, std::make_unique<engine::MemoryBundleSource>()), name));
  }
  auto* texture = engine::Asset::Create<engine::Texture2D>(1, 1, std::vector<uint8_t>(4, 0));
  for (int i = 0; i < 10000; ++i)
    Orvo::RefObject::Create(texture)->DecreaseRefCount();
  engine::TimeState& time = player.TimeValues();
  time.frameCount = 100;  // a frame that scans the asset holders
  time.deltaTime = 1e-6;  // ages the bundles without running any out

  orvo::bench::allocations = 0;
  orvo::bench::countAllocations = true;
  pool->ReleasePass();
  orvo::bench::countAllocations = false;
  const long allocations = static_cast<long>(orvo::bench::allocations.load());

  for (auto _ : state)
    pool->ReleasePass();
  state.counters["VALUE res.pool_pass_allocs"] = static_cast<double>(allocations);
}
BENCHMARK(PoolPass)->Name("res.pool_pass")->Unit(benchmark::kMicrosecond);

}  // namespace
