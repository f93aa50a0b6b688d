// ui.window_reopen_cached: opening a 50-widget window from the UI manager's cache (taken out and
// placed) against instantiating it from its template and placing it. Only the opening is timed;
// each iteration then closes the window (cached, or destroyed and freed) untimed.
// ui.window_cycle_leaked_refs: script references left after 1,000 open/close cycles of a
// script-driven window (cached and not, alternately) with callbacks on its layer, its listener
// and its animations.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bindings/Bindings.h"
#include "core/ConfigManager.h"
#include "core/DefaultScenes.h"
#include "engine/object/GameObject.h"
#include "engine/player/Clock.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"
#include "ui/StandardUIRoot.h"
#include "ui/UILayer.h"
#include "ui/UIManager.h"

namespace {

constexpr const char* kPath = "Assets/OVAssets/UI/Prefabs/Bag.tpl";

// A window of 50 named widgets (an image with a label each), all listed in its UIBind.
std::string FiftyWidgetWindow() {
  std::string children, widgets;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "Item" + std::to_string(i);
    if (i > 0) {
      children += ",";
      widgets += ",";
    }
    children += R"({"name": ")" + name + R"(", "transform": {"rect": {"anchoredPosition": [)" +
                std::to_string((i % 5) * 120 - 240) + ", " + std::to_string((i / 5) * 100 - 450) +
                R"(], "sizeDelta": [100, 80]}},
      "components": [{"type": "Image", "fields": {"color": [0.3, 0.5, 0.8, 1]}},
                     {"type": "UIClickListener"}],
      "children": [{"name": "Label", "components": [{"type": "Text", "fields": {"text": "item"}}]}]})";
    widgets += R"({"key": ")" + name + R"(", "widget": {"$ref": ")" + name + R"("}})";
  }
  return R"({"objects": [{"name": "Bag", "transform": {"rect": {"sizeDelta": [720, 1280]}},
    "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
      {"type": "UIBind", "fields": {"widgets": [)" +
         widgets + R"(]}},
      {"type": "UILayer", "fields": {"layerTween": 0, "blockType": 3}}],
    "children": [)" +
         children + "]}]}";
}

engine::PlayerSettings VirtualTime() {
  engine::PlayerSettings settings;
  settings.clock = std::make_unique<engine::VirtualClock>(0.1);
  return settings;
}

// A player on virtual time (a tenth of a second a frame) with the standard UI root and the UI
// manager.
struct WindowScene {
  engine::Player player{VirtualTime()};
  engine::Template* bag = nullptr;

  WindowScene() {
    Orvo::RegisterFrameworkTypes();
    engine::SceneDescription scene;
    scene.name = "LaunchScene";
    scene.roots.push_back(Orvo::StandardUIRoot());
    player.Scenes().LoadDescriptionNow(scene);
    Orvo::UIManager::Instance();
    bag = engine::Template::Parse(FiftyWidgetWindow(), kPath, player.Assets());
  }
};

template <class Open>
void TimeOpening(benchmark::State& state, WindowScene& scene, bool cached, Open open) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine::GameObject* window = open();
    Orvo::UILayer* layer = window->GetComponent<Orvo::UILayer>();
    layer->SetParentUIRoot();
    layer->TweenShowWithBlock({});
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    layer->isCache = cached;
    layer->CloseSelf(kPath);
    if (!cached) scene.player.Step();  // frees the destroyed window
  }
}

void ReopenCached(benchmark::State& state) {
  WindowScene scene;
  // The first window goes into the cache; every later open takes it out again.
  engine::GameObject* first = scene.bag->Instantiate();
  first->GetComponent<Orvo::UILayer>()->isCache = true;
  first->GetComponent<Orvo::UILayer>()->CloseSelf(kPath);
  TimeOpening(state, scene, true, [] { return Orvo::UIManager::LoadPrefabAndInstantiate(kPath); });
}

void InstantiateFromTemplate(benchmark::State& state) {
  WindowScene scene;
  TimeOpening(state, scene, false, [&scene] { return scene.bag->Instantiate(); });
}

BENCHMARK(ReopenCached)->Name("ui.window_reopen_cached/subject")->UseManualTime();
BENCHMARK(InstantiateFromTemplate)->Name("ui.window_reopen_cached/baseline")->UseManualTime();

// The cycle of the UI tests (tests/ui/WindowCycle.lua).
std::string CycleScript() {
  std::ifstream in(std::string(ORVO_SOURCE_DIR) + "/tests/ui/WindowCycle.lua");
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) throw std::runtime_error("tests/ui/WindowCycle.lua is missing");
  return text.str();
}

void CycleLeaks(benchmark::State& state) {
  WindowScene scene;
  orvo::bindings::Install();
  Orvo::ConfigManager::IsUseAssetBundle = false;
  Orvo::ConfigManager::Instance()->Startup();
  Orvo::LuaManager::Instance()->Startup();
  Orvo::LuaManager::Instance()->run(CycleScript());
  orvo::lua::LuaState& lua = *Orvo::LuaManager::Instance()->GetLuaEnv();
  const auto settle = [&] {
    for (int i = 0; i < 6; ++i)
      scene.player.Step();
    lua.FullCollect();
    scene.player.Step();
  };
  double leaked = 0;
  for (auto _ : state) {
    settle();
    const size_t before = lua.HeldReferenceCount();
    for (int i = 0; i < 1000; ++i) {
      Orvo::LuaManager::Instance()->run(i % 2 == 0 ? "cycle(true, 'bench/win')"
                                                   : "cycle(false, 'bench/win')");
      if (i % 10 == 0) scene.player.Step();
    }
    settle();
    leaked = static_cast<double>(lua.HeldReferenceCount()) - static_cast<double>(before);
  }
  state.counters["VALUE ui.window_cycle_leaked_refs"] = leaked;
}

BENCHMARK(CycleLeaks)->Name("ui.window_cycle_leaks")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
