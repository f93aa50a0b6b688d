// ui.raycast_1000: raycasting one point through 1,000 images (every live raycaster, front to
// back, with the canvas-group and clip tests of what is hit) against a plain loop over their
// screen rectangles.
// ui.allocs_per_pointer_move: heap allocations of delivering one pointer move that leaves one
// image and enters another (raycast, exit and enter handlers), once warmed up.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/events/EventHandlers.h"
#include "engine/events/EventSystem.h"
#include "engine/events/GraphicRaycaster.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "support/AllocationCounter.h"

namespace {

class Hover final : public engine::Behaviour,
                    public engine::PointerEnterHandler,
                    public engine::PointerExitHandler {
 public:
  int events = 0;
  void OnPointerEnter(engine::PointerEventData&) override { ++events; }
  void OnPointerExit(engine::PointerEventData&) override { ++events; }
};

// 1,000 images of 18 x 51 pixels in a 40 x 25 grid over a 720 x 1280 overlay canvas.
struct Scene {
  Scene() {
    player.ScreenValues().width = 720;
    player.ScreenValues().height = 1280;
    auto* canvas = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
    canvas->AddComponent<engine::Canvas>();
    canvas->AddComponent<engine::GraphicRaycaster>();
    for (int i = 0; i < 1000; ++i) {
      auto* object = engine::GameObject::Create("i", engine::GameObject::TransformKind::Rect);
      auto* rect = object->GetRectTransform();
      rect->SetParent(canvas->GetTransform(), false);
      rect->SetAnchorMin({0, 0});
      rect->SetAnchorMax({0, 0});
      rect->SetPivot({0, 0});
      rect->SetSizeDelta({18, 51});
      rect->SetAnchoredPosition({static_cast<float>(i % 40) * 18, static_cast<float>(i / 40) * 51});
      images.push_back(object->AddComponent<engine::Image>());
      object->AddComponent<Hover>();
    }
  }
  engine::Player player;
  std::vector<engine::Image*> images;
};

const engine::Vector2 kPoint{369, 640};

void Subject(benchmark::State& state) {
  Scene scene;
  std::vector<engine::RaycastResult> hits;
  auto& system = engine::EventSystem::Current();
  system.RaycastAll(kPoint, hits);  // builds the raycaster's cache
  for (auto _ : state) {
    system.RaycastAll(kPoint, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  if (hits.size() != 1) state.SkipWithError("the point should hit one image");
}
BENCHMARK(Subject)->Name("ui.raycast_1000/subject")->Unit(benchmark::kMicrosecond);

void Baseline(benchmark::State& state) {
  Scene scene;
  std::vector<engine::Rect> rects;
  for (const engine::Image* image : scene.images)
    rects.push_back(engine::RectTransformUtility::ScreenRect(*image->GetRectTransform(), nullptr));
  std::vector<const engine::Image*> hits;
  hits.reserve(16);
  for (auto _ : state) {
    hits.clear();
    for (size_t i = rects.size(); i-- > 0;) {
      const engine::Rect& r = rects[i];
      if (kPoint.x >= r.x && kPoint.x <= r.x + r.width && kPoint.y >= r.y &&
          kPoint.y <= r.y + r.height)
        hits.push_back(scene.images[i]);
    }
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(Baseline)->Name("ui.raycast_1000/baseline")->Unit(benchmark::kMicrosecond);

void PointerMove(benchmark::State& state) {
  Scene scene;
  auto& system = engine::EventSystem::Current();
  const auto move = [&system](engine::Vector2 at) {
    engine::InputEvent e;
    e.type = engine::InputEvent::Type::PointerMove;
    e.position = at;
    system.Post(e);
    system.Tick();
  };
  // Warm up: every buffer has grown to what a move needs.
  for (int i = 0; i < 4; ++i)
    move({static_cast<float>(9 + 18 * (i % 2)), 640});
  orvo::bench::allocations = 0;
  orvo::bench::countAllocations = true;
  move({9, 640});
  move({27, 640});
  orvo::bench::countAllocations = false;
  const auto allocations = static_cast<double>(orvo::bench::allocations.load()) / 2;
  int i = 0;
  for (auto _ : state)
    move({static_cast<float>(9 + 18 * (i++ % 2)), 640});
  state.counters["VALUE ui.allocs_per_pointer_move"] = allocations;
}
BENCHMARK(PointerMove)->Name("ui.pointer_move")->Unit(benchmark::kMicrosecond);

}  // namespace
