// res.load_cold: loading a template whose bundle depends on five others, none of them in the
// pool, against reading the same six files' bytes from disk.
// res.load_warm: the same load with every bundle in the pool, against the cold load.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigManager.h"
#include "core/DefaultScenes.h"
#include "engine/assets/BundleWriter.h"
#include "engine/player/Player.h"
#include "resources/AssetBundleManager.h"
#include "resources/AutoReleasePool.h"
#include "resources/ResourceManager.h"

namespace {

namespace fs = std::filesystem;

// Must agree with the bundle name ovassets_ui_bench.tpl.ov that Game writes and lists in its
// manifest.
constexpr const char* kTemplatePath = "Assets/OVAssets/UI/Bench.tpl";

// A minimal valid PNG: 1×1, RGBA.
std::string OnePixelPng() {
  const unsigned char png[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
      0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
      0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // The length is passed explicitly because the data contains zero bytes, at which a plain C
  // string would end.
  return std::string(reinterpret_cast<const char*>(png), sizeof(png));
}

void Write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A game folder with the template, five sprite textures it shows, and the manifest; a Player in
// asset-bundle mode over it.
class Game {
 public:
  // The process id and a running number keep the folders of parallel runs, and of several games in
  // one process, apart. The bundles are written first, and the player is then started over the
  // finished folder.
  Game()
      : folder_(fs::temp_directory_path() /
                ("orvo-bench-res-" + std::to_string(::getpid()) + "-" + std::to_string(++count_))) {
    const fs::path bundles = folder_ / "Assets/StreamingAssets/android";
    fs::create_directories(bundles);
    std::string children;
    // Opens the entry that lists the template bundle's dependencies. The loop adds the five icon
    // bundles, separated by commas, and the closing brackets follow after it.
    std::string manifest = R"({"bundles": {"ovassets_ui_bench.tpl.ov": [)";
    for (int i = 0; i < 5; ++i) {
      const std::string name = "icon" + std::to_string(i) + ".png";
      const std::string bundle = "ovassets_ui_" + name + ".ov";
      engine::BundleWriter writer;
      writer.Add(name, engine::AssetType::Texture2D, OnePixelPng());
      Write(bundles / bundle, writer.Build());
      // These are the files ReadFiles reads: five icons here and the template below, six in all.
      // The manifest's bundle is left out, as it is loaded during setup and not by the timed load.
      files_.push_back(bundles / bundle);
      // One child object per icon, whose Image refers to the sprite by its asset path. These
      // references are what makes the template need the other five bundles.
      children +=
          std::string(i ? "," : "") + R"({"name": "Icon)" + std::to_string(i) +
          R"(", "components": [{"type": "Image", "fields": {"sprite": {"$asset": "Assets/OVAssets/UI/)" +
          name + R"(", "type": "Sprite"}}}]})";
      manifest += std::string(i ? "," : "") + "\"" + bundle + "\"";
    }
    manifest += "]}}";
    engine::BundleWriter tpl;
    tpl.Add("Bench.tpl", engine::AssetType::Template,
            R"({"objects": [{"name": "Bench", "children": [)" + children + "]}]}");
    Write(bundles / "ovassets_ui_bench.tpl.ov", tpl.Build());
    files_.push_back(bundles / "ovassets_ui_bench.tpl.ov");
    engine::BundleWriter m;
    m.Add("AssetBundleManifest", engine::AssetType::AssetBundleManifest, manifest);
    Write(bundles / "android", m.Build());

    engine::PlayerSettings settings;
    settings.application.dataPath = (folder_ / "Assets").string();
    settings.application.persistentDataPath = (folder_ / "files").string();
    settings.application.streamingAssetsPath = (folder_ / "Assets/StreamingAssets").string();
    player_ = std::make_unique<engine::Player>(std::move(settings));
    Orvo::RegisterFrameworkTypes();
    // Set before the managers are first asked for, so that they start in asset-bundle mode.
    Orvo::ConfigManager::IsUseAssetBundle = true;
    Orvo::ConfigManager::Instance();
    Orvo::AssetBundleManager::Instance();
    Orvo::AutoReleasePool::Instance()->ReleasePass();  // the manifest's bundle goes
  }
  ~Game() {
    // The player goes before the folder it runs on. Passing an error code keeps a failed removal
    // from throwing out of the destructor.
    player_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Static, as it goes through the resource manager and needs no member; a Game must exist all the
  // same, since its player and files serve the load.
  static bool Load() {
    return Orvo::ResourceManager::LoadPrefab(kTemplatePath, "GameObject") != nullptr;
  }
  // Closes every bundle and drops every holder and loaded asset, as ten idle seconds and a
  // scene load would.
  void Release() {
    Orvo::AutoReleasePool* pool = Orvo::AutoReleasePool::Instance();
    for (const auto& [name, holder] : pool->ObjDic())
      holder->Delete();
    // The frame count is 100 just for the length of the pass and is put back afterwards, so the
    // player's own count does not change.
    engine::TimeState& time = player_->TimeValues();
    const int64_t frame = time.frameCount;
    time.frameCount = 100;
    pool->ReleasePass();
    time.frameCount = frame;
    player_->Assets().UnloadUnused();
  }
  const std::vector<fs::path>& Files() const { return files_; }

 private:
  static inline int count_ = 0;
  fs::path folder_;
  std::vector<fs::path> files_;
  std::unique_ptr<engine::Player> player_;
};

// Measures body alone and reports it as the iteration's time in seconds. It needs UseManualTime at
// the registration and one call per iteration; work beside the call, such as Release, stays out of
// the result.
template <class F>
void Timed(benchmark::State& state, F&& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  state.SetIterationTime(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void ColdLoad(benchmark::State& state) {
  Game game;
  // Clears whatever setup left loaded, so that the first iteration starts as cold as those that
  // follow a Release in the loop.
  game.Release();
  for (auto _ : state) {
    Timed(state, [] { benchmark::DoNotOptimize(Game::Load()); });
    game.Release();
  }
}

void ReadFiles(benchmark::State& state) {
  Game game;
  std::vector<char> buffer;
  for (auto _ : state) {
    Timed(state, [&] {
      for (const fs::path& file : game.Files()) {
        // Opened at the end, so that tellg gives the size, then rewound to read. The buffer is
        // shared by the files and keeps its capacity, so after the largest one it no longer
        // allocates.
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        buffer.resize(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
      }
    });
  }
}

void WarmLoad(benchmark::State& state) {
  Game game;
  game.Release();
  // One untimed load fills the pool, so even the first timed load finds its bundles there.
  Game::Load();
  int64_t n = 0;
  for (auto _ : state) {
    Timed(state, [] { benchmark::DoNotOptimize(Game::Load()); });
    // Happens after iterations 4096, 8192 and so on, which bounds how many holders pile up. Unlike
    // Release, it neither calls Delete on the holders nor unloads unused assets.
    if (++n % 4096 == 0) {  // drop the holders the loads made, untimed, keeping the bundles
      engine::TimeState& time = engine::Player::Current()->TimeValues();
      const int64_t frame = time.frameCount;
      time.frameCount = 100;
      Orvo::AutoReleasePool::Instance()->ReleasePass();
      time.frameCount = frame;
    }
  }
  game.Release();
}

BENCHMARK(ColdLoad)->Name("res.load_cold/subject")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadFiles)
    ->Name("res.load_cold/baseline")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(WarmLoad)->Name("res.load_warm/subject")->UseManualTime()->Unit(benchmark::kMicrosecond);
// The cold load is registered a second time, now as the baseline, so that the warm load has a
// partner under its own name.
BENCHMARK(ColdLoad)->Name("res.load_warm/baseline")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
