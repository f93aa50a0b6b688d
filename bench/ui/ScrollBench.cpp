// ui.scroll_100k_vs_100: a Player frame of continuous scrolling through a recycled grid of
// 100,000 items against the same frame with 100 items. Both lists show the same 720 x 1100
// viewport of 4 cells per line and scroll the same path (a drag moving the content 37 units a
// frame, back and forth over the first 1,600 units), so every frame recycles the same cells;
// only the item count differs. Cost independent of the item count gives 1.
// ui.scroll_allocs_per_recycled_cell: heap allocations (operator new) of such frames, once the
// pool has grown, per cell that received a new index.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Player.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "support/AllocationCounter.h"
#include "ui/ScrollTypes.h"
#include "ui/UIScrollView.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;
constexpr float kSpeed = 37;
constexpr float kRange = 1600;
constexpr int kFramesPerSample = 20;

engine::GameObject* UiObject(const char* name, engine::Transform* parent, engine::Vector2 size) {
  auto* o = engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
  o->GetTransform()->SetParent(parent, false);
  o->GetRectTransform()->SetSizeDelta(size);
  return o;
}

// One grid list with its scroll path.
struct Grid {
  engine::GameObject* list = nullptr;
  engine::RectTransform* content = nullptr;
  Orvo::UIScrollView* view = nullptr;
  float offset = 0;
  float direction = 1;
  int recycled = 0;

  Grid(engine::Transform* canvas, int count) {
    list = UiObject("List", canvas, {kWidth, 1100});
    list->SetActive(false);
    auto* scroll = list->AddComponent<engine::ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = engine::ScrollRect::MovementType::Unrestricted;
    content = UiObject("Content", list->GetTransform(), {kWidth, 0})->GetRectTransform();
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({0, 1});
    content->SetPivot({0, 1});
    scroll->SetContent(content);
    auto* item = UiObject("Item", list->GetTransform(), {170, 100});
    item->AddComponent<engine::Image>();
    view = list->AddComponent<Orvo::UIScrollView>();
    view->originalItem = item->GetRectTransform();
    view->cellSize = {170, 100};
    view->cellSpace = {8, 10};
    view->constraint = 4;
    list->SetActive(true);
    view->RegisterEvent(std::function<void(int, engine::GameObject*)>(
        [this](int, engine::GameObject*) { ++recycled; }));
    view->ResetCount(count);
  }

  // Moves the content as a drag would; the scroll rect reports it in the frame's LateUpdate.
  void Move() {
    offset += kSpeed * direction;
    if (offset > kRange || offset < 0) {
      direction = -direction;
      offset = std::clamp(offset, 0.0f, kRange);
    }
    content->SetAnchoredPosition({0, offset});
  }
};

struct Scene {
  engine::Player player;
  engine::GameObject* canvas = nullptr;
  Grid* many = nullptr;
  Grid* few = nullptr;
  std::vector<std::unique_ptr<Grid>> grids;

  Scene() {
    Orvo::RegisterScrollTypes();
    player.ScreenValues().width = kWidth;
    player.ScreenValues().height = kHeight;
    canvas = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
    canvas->AddComponent<engine::Canvas>();
    grids.push_back(std::make_unique<Grid>(canvas->GetTransform(), 100000));
    grids.push_back(std::make_unique<Grid>(canvas->GetTransform(), 100));
    many = grids[0].get();
    few = grids[1].get();
    // Both pools grow to their largest size on one full pass of the path.
    for (Grid* g : {many, few}) {
      Show(*g);
      for (int i = 0; i < 2 * int(kRange / kSpeed) + 4; ++i)
        Frame(*g);
    }
  }

  // Only one list is active while it is measured.
  void Show(Grid& g) {
    for (auto& other : grids)
      other->list->SetActive(other.get() == &g);
    player.Step();
  }
  void Frame(Grid& g) {
    g.Move();
    player.Step();
  }
};

struct Medians {
  double subject = 0, baseline = 0;
};

// The machine is shared: the two lists are timed in turn, round after round, and each side is
// reported by its median, so that load from elsewhere falls on both alike. Measured once, in
// the scene of whichever half runs first.
const Medians& ScrollMedians(Scene& scene) {
  static const Medians m = [&scene] {
    using Clock = std::chrono::steady_clock;
    std::vector<double> a, b;
    for (int round = 0; round < 41; ++round) {
      for (auto [grid, out] : {std::pair{scene.many, &a}, std::pair{scene.few, &b}}) {
        scene.Show(*grid);
        const auto t0 = Clock::now();
        for (int i = 0; i < kFramesPerSample; ++i)
          scene.Frame(*grid);
        out->push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() /
                       kFramesPerSample);
      }
    }
    std::nth_element(a.begin(), a.begin() + 20, a.end());
    std::nth_element(b.begin(), b.begin() + 20, b.end());
    return Medians{a[20], b[20]};
  }();
  return m;
}

// Frames of one of the lists; the scene (and its Player) lives for this benchmark only.
void Scroll(benchmark::State& state, bool many) {
  Scene scene;
  Grid& grid = many ? *scene.many : *scene.few;
  const Medians& medians = ScrollMedians(scene);
  scene.Show(grid);
  const int before = grid.recycled;
  int frames = 0;
  for (auto _ : state) {
    scene.Frame(grid);
    ++frames;
  }
  state.counters["cells/frame"] = double(grid.recycled - before) / std::max(1, frames);
  state.counters["metric"] = many ? medians.subject : medians.baseline;
}

void ScrollMany(benchmark::State& state) {
  Scroll(state, true);
}

void ScrollFew(benchmark::State& state) {
  Scroll(state, false);
}

void ScrollAllocations(benchmark::State& state) {
  Scene scene;
  Grid& grid = *scene.many;
  scene.Show(grid);
  double perCell = 0;
  for (auto _ : state) {
    const int before = grid.recycled;
    orvo::bench::allocations = 0;
    orvo::bench::countAllocations = true;
    for (int i = 0; i < 100; ++i)
      scene.Frame(grid);
    orvo::bench::countAllocations = false;
    const int cells = grid.recycled - before;
    if (cells == 0) {
      state.SkipWithError("no cell was recycled");
      return;
    }
    perCell = double(orvo::bench::allocations.load()) / cells;
  }
  state.counters["VALUE ui.scroll_allocs_per_recycled_cell"] = perCell;
}

BENCHMARK(ScrollMany)->Name("ui.scroll_100k_vs_100/subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollFew)->Name("ui.scroll_100k_vs_100/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollAllocations)->Name("ui.scroll_allocs")->Iterations(3);

}  // namespace
