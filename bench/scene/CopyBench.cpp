// scene.live_copy: a live copy of a list cell (21 rect objects, each with a component of six
// authored fields, two of them references into the cell) against instantiating the same cell
// from its template. Both build the same objects; the copy reads the original instead of JSON,
// so it should cost no more.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"

namespace {

using namespace engine;

class CellPart : public Behaviour {
 public:
  std::string label;
  float width = 0;
  int index = 0;
  Color tint;
  Ref<GameObject> target;
  Ref<CellPart> next;
  static void DescribeFields(Fields<CellPart>& f) {
    f.Add("label", &CellPart::label).Add("width", &CellPart::width).Add("index", &CellPart::index);
    f.Add("tint", &CellPart::tint).Add("target", &CellPart::target).Add("next", &CellPart::next);
  }
};

// The cell: a root with 20 children, each pointing at the root and at its next sibling's part.
std::string CellTemplate() {
  const auto part = [](int i, const std::string& next) {
    return R"({"type": "CellPart", "fields": {"label": "item )" + std::to_string(i) +
           R"(", "width": 120.5, "index": )" + std::to_string(i) +
           R"(, "tint": [1, 0.5, 0.25, 1], "target": {"$ref": ""}, "next": {"$ref": ")" + next +
           R"(", "component": "CellPart"}}})";
  };
  std::string children;
  for (int i = 0; i < 20; ++i) {
    const std::string next = "Part" + std::to_string((i + 1) % 20);
    children += std::string(i ? "," : "") + R"({"name": "Part)" + std::to_string(i) +
                R"(", "transform": {"rect": {"anchorMin": [0, 1], "anchorMax": [1, 1],
                "sizeDelta": [-8, 24], "anchoredPosition": [0, )" +
                std::to_string(-24 * i) + R"(]}}, "components": [)" + part(i, next) + "]}";
  }
  return R"({"objects": [{"name": "Cell", "transform": {"rect": {"sizeDelta": [300, 480]}},
    "components": [)" +
         part(-1, "Part0") + R"(], "children": [)" + children + "]}]}";
}

struct World {
  World() {
    TypeRegistry::Register<CellPart>();
    cell = Template::Parse(CellTemplate(), "bench cell", player.Assets());
    original = cell->Instantiate();
  }
  Player player;
  Template* cell = nullptr;
  GameObject* original = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

// Makes copies in rounds of 50, destroying each round's copies untimed.
template <class Make>
void Copies(benchmark::State& s, Make make) {
  std::vector<GameObject*> made;
  for (auto _ : s) {
    made.push_back(make());
    if (made.size() == 50) {
      s.PauseTiming();
      for (GameObject* g : made)
        Object::DestroyImmediate(g);
      made.clear();
      s.ResumeTiming();
    }
  }
  for (GameObject* g : made)
    Object::DestroyImmediate(g);
  s.SetItemsProcessed(s.iterations());
}

void BM_LiveCopy(benchmark::State& s) {
  World& w = TheWorld();
  Copies(s, [&w] { return w.player.Scenes().Instantiate(*w.original); });
}
void BM_TemplateCopy(benchmark::State& s) {
  World& w = TheWorld();
  Copies(s, [&w] { return w.cell->Instantiate(); });
}
BENCHMARK(BM_LiveCopy)->Name("scene.live_copy/subject");
BENCHMARK(BM_TemplateCopy)->Name("scene.live_copy/baseline");

}  // namespace
