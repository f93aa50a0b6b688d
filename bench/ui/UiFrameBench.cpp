// ui.frame_1000: one frame of 1,000 images and 200 texts drawn off-screen after the whole screen
// moved (the draw list is rebuilt: every graphic placed again, batched and clipped), against the
// same triangles handed straight to SDL_RenderGeometry.
// ui.frame_static: the same frame when nothing changed, against the same rasterising alone.
// ui.static_frame_allocs: heap allocations (operator new) of such a static frame: a whole
// Player frame (every phase) drawing on an off-screen output.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Player.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/UIRenderer.h"
#include "engine/render/sdl/SurfaceOutput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "support/AllocationCounter.h"

namespace {

constexpr int kWidth = 720;
constexpr int kHeight = 1280;

engine::GameObject* UiObject(const std::string& name, engine::Transform* parent, float x, float y,
                             float w, float h) {
  auto* o = engine::GameObject::Create(name, engine::GameObject::TransformKind::Rect);
  o->GetTransform()->SetParent(parent, false);
  o->GetRectTransform()->SetAnchoredPosition({x, y});
  o->GetRectTransform()->SetSizeDelta({w, h});
  return o;
}

// 1,000 images from four sprites and 200 texts spread over the design screen.
struct Scene {
  engine::Player player;
  engine::GameObject* root = nullptr;
  engine::UIRenderer ui;
  engine::SurfaceOutput output;

  Scene() {
    player.ScreenValues().width = kWidth;
    player.ScreenValues().height = kHeight;
    auto* canvas = engine::GameObject::Create("Canvas", engine::GameObject::TransformKind::Rect);
    canvas->AddComponent<engine::Canvas>();
    root = UiObject("Root", canvas->GetTransform(), 0, 0, kWidth, kHeight);
    std::vector<engine::Sprite*> sprites;
    for (uint8_t i = 0; i < 4; ++i) {
      std::vector<uint8_t> pixels(32 * 32 * 4, 255);
      for (size_t p = 0; p < pixels.size(); p += 4)
        pixels[p + i % 3] = uint8_t(60 * i);
      auto* t = engine::Asset::Create<engine::Texture2D>(32, 32, std::move(pixels));
      sprites.push_back(engine::Asset::Create<engine::Sprite>(*t));
    }
    for (int i = 0; i < 1000; ++i) {
      const float x = float(i % 25) * 28 - 340;
      const float y = float(i / 25) * 30 - 600;
      auto* image =
          UiObject("Image", root->GetTransform(), x, y, 40, 40)->AddComponent<engine::Image>();
      image->SetSprite(sprites[size_t(i / 250)]);
    }
    for (int i = 0; i < 200; ++i) {
      const float x = float(i % 4) * 170 - 255;
      const float y = float(i / 4) * 24 - 600;
      auto* text =
          UiObject("Text", root->GetTransform(), x, y, 160, 24)->AddComponent<engine::Text>();
      text->SetFontSize(18);
      text->SetText("Label " + std::to_string(i));
    }
    Frame();
  }

  void Frame() {
    ui.Update(kWidth, kHeight);
    output.Draw(ui.List(), kWidth, kHeight, engine::Color::Black());
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// The same draw list drawn with SDL alone: its own software renderer and textures.
struct Straight {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<std::pair<SDL_Texture*, const engine::DrawBatch*>> batches;
  const engine::DrawList* list = nullptr;

  explicit Straight(const engine::DrawList& drawn) : list(&drawn) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    renderer = SDL_CreateSoftwareRenderer(surface);
    std::unordered_map<const engine::Texture2D*, SDL_Texture*> textures;
    for (const engine::DrawBatch& b : drawn.batches) {
      const engine::Texture2D* t = b.texture.Get();
      SDL_Texture*& tex = textures[t];
      if (t != nullptr && tex == nullptr) {
        tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                t->Width(), t->Height());
        SDL_UpdateTexture(tex, nullptr, t->Pixels().data(), t->Width() * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      }
      batches.emplace_back(tex, &b);
    }
  }
  ~Straight() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Draw() const {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const auto& [texture, b] : batches) {
      SDL_RenderGeometry(renderer, texture,
                         reinterpret_cast<const SDL_Vertex*>(&list->vertices[b->firstVertex]),
                         int(b->vertexCount), &list->indices[b->firstIndex], int(b->indexCount));
    }
    SDL_RenderFlush(renderer);
  }
};

// The machine is shared: subject and baseline frames are timed in turn, round after round, and
// each side is reported by its median (the "metric" the ratio is taken of), so that load from
// elsewhere falls on both alike.
struct Medians {
  double subject = 0, baseline = 0;
};

template <class Subject>
Medians Interleaved(Subject&& subject, const Straight& straight) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> a, b;
  for (int round = 0; round < 41; ++round) {
    const auto t0 = Clock::now();
    subject();
    const auto t1 = Clock::now();
    straight.Draw();
    const auto t2 = Clock::now();
    a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  std::nth_element(a.begin(), a.begin() + 20, a.end());
  std::nth_element(b.begin(), b.begin() + 20, b.end());
  return {a[20], b[20]};
}

// A frame after the whole screen moved by a pixel (and back): every graphic placed again.
void MovedFrame() {
  static float dx = 0;
  Scene& scene = TheScene();
  dx = dx == 0 ? 1 : 0;
  scene.root->GetRectTransform()->SetAnchoredPosition({dx, 0});
  scene.Frame();
}

const Medians& MovedMedians() {
  static const Medians m = [] {
    const Straight straight(TheScene().ui.List());
    return Interleaved(&MovedFrame, straight);
  }();
  return m;
}

const Medians& StaticMedians() {
  static const Medians m = [] {
    const Straight straight(TheScene().ui.List());
    return Interleaved([] { TheScene().Frame(); }, straight);
  }();
  return m;
}

void Frame1000(benchmark::State& state) {
  for (auto _ : state)
    MovedFrame();
  state.counters["triangles"] = double(TheScene().ui.List().TriangleCount());
  state.counters["metric"] = MovedMedians().subject;
}

void Straight1000(benchmark::State& state) {
  const Straight straight(TheScene().ui.List());
  for (auto _ : state)
    straight.Draw();
  state.counters["metric"] = MovedMedians().baseline;
}

void FrameStatic(benchmark::State& state) {
  Scene& scene = TheScene();
  // The whole frame of the Player: its phases, and drawing on an off-screen output.
  double allocations = 0;
  {
    engine::RenderSystem render(scene.player, std::make_unique<engine::SurfaceOutput>());
    scene.player.Step();
    scene.player.Step();
    orvo::bench::allocations = 0;
    orvo::bench::countAllocations = true;
    scene.player.Step();
    orvo::bench::countAllocations = false;
    allocations = double(orvo::bench::allocations.load());
  }
  const uint64_t rebuilds = scene.ui.Rebuilds();
  for (auto _ : state)
    scene.Frame();
  if (scene.ui.Rebuilds() != rebuilds) state.SkipWithError("a static frame rebuilt its draw list");
  state.counters["VALUE ui.static_frame_allocs"] = allocations;
  state.counters["metric"] = StaticMedians().subject;
}

void StraightStatic(benchmark::State& state) {
  const Straight straight(TheScene().ui.List());
  for (auto _ : state)
    straight.Draw();
  state.counters["metric"] = StaticMedians().baseline;
}

BENCHMARK(Frame1000)->Name("ui.frame_1000/subject")->Unit(benchmark::kMillisecond);
BENCHMARK(Straight1000)->Name("ui.frame_1000/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(FrameStatic)->Name("ui.frame_static/subject")->Unit(benchmark::kMillisecond);
BENCHMARK(StraightStatic)->Name("ui.frame_static/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
