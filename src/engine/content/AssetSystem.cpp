/*
 * Finds assets by project path and keeps track of what is loaded. Load looks in the open bundles
 * first and then, if a loose folder is set, in LoadLoose. Decoders get this object as their
 * resolver, so a reference inside an asset comes back through AssetAt into Load; the loading_
 * stack follows that recursion and stops cycles and overlong chains. Both maps hold weak Refs, so
 * an entry may read as null and being cached does not keep an asset loaded.
 */
#include "engine/content/AssetSystem.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/console/Console.h"
#include "engine/content/AssetDecoders.h"
#include "engine/content/Bundle.h"
#include "engine/object/ObjectDB.h"

namespace engine {
namespace {

std::string_view LastSegment(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The resolver interface is const, but loading changes the caches and the loading_ stack, hence
// the cast.
Asset* AssetSystem::AssetAt(std::string_view projectPath, std::string_view type) const {
  return const_cast<AssetSystem*>(this)->Load(projectPath, type);
}

Asset* AssetSystem::Load(std::string_view projectPath, std::string_view type) {
  const std::string path(projectPath);
  // If A refers to B and B back to A, the stack is [A, B] when A is asked for again. Only the path
  // is compared, so asking for A as another type counts as a cycle too.
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) {
    Console::LogError("asset reference cycle through '" + path + "'");
    return nullptr;
  }
  if (static_cast<int>(loading_.size()) >= kMaxLoadDepth) {
    Console::LogError("asset references nested too deeply at '" + path + "'");
    return nullptr;
  }
  loading_.push_back(path);
  // Takes the path off again on each way out, exceptions included; a leftover would make later
  // loads of it look like a cycle.
  struct Pop {
    std::vector<std::string>& stack;
    ~Pop() { stack.pop_back(); }
  } pop{loading_};

  if (namer_) {
    if (Bundle* bundle = FindBundle(namer_(projectPath))) {
      // With a namer, an open bundle's answer is final: null from it does not lead on to the loose
      // files.
      Asset* asset = bundle->LoadAsset(LastSegment(projectPath), type);
      // Bundle files name their entries only; the path that found one is its project path.
      if (asset != nullptr && !asset->ProjectPath().starts_with("Assets/")) {
        asset->SetProjectPath(path);
      }
      return asset;
    }
  } else {
    for (const auto& [name, ref] : bundles_) {
      if (Bundle* bundle = ref.Get()) {
        if (Asset* asset = bundle->LoadAssetAtPath(projectPath, type)) return asset;
      }
    }
  }
  if (!looseFolder_.empty()) return LoadLoose(projectPath, type);
  return nullptr;
}

Asset* AssetSystem::LoadLoose(std::string_view projectPath, std::string_view type) {
  constexpr std::string_view kPrefix = "Assets/";
  // The rest of the path is appended to the folder as it stands, so ".." is refused wherever it
  // occurs, even in a name like "a..b.png".
  if (projectPath.substr(0, kPrefix.size()) != kPrefix ||
      projectPath.find("..") != std::string_view::npos) {
    return nullptr;
  }
  // The type is part of the key because one file can give different assets: "panel.png|Texture2D"
  // is the texture and "panel.png|Sprite" a sprite over it.
  const std::string key = std::string(projectPath) + "|" + std::string(type);
  if (const auto it = loose_.find(key); it != loose_.end()) {
    if (Asset* cached = it->second.Get()) return cached;
  }
  const std::string stored = AssetDecoders::TypeForExtension(projectPath);
  if (stored.empty() || !AssetDecoders::Accepts(stored, type)) return nullptr;
  const std::string file = looseFolder_ + "/" + std::string(projectPath.substr(kPrefix.size()));
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  try {
    Asset* asset = AssetDecoders::Decode(stored, bytes, type, projectPath, file, *this);
    if (asset != nullptr) loose_[key] = Ref<Asset>(asset);
    return asset;
  } catch (const std::exception& e) {
    Console::LogError(e.what());
    return nullptr;
  }
}

int AssetSystem::ReloadLoose(std::string_view projectPath) {
  const std::string prefix = std::string(projectPath) + "|";
  // Copied out first, because the second loop erases and inserts entries of loose_.
  std::vector<std::pair<std::string, Ref<Asset>>> loaded;
  // Keys are sorted, so all types of one path lie together from lower_bound on. The "|" in the
  // prefix keeps "a.png" from matching "a.png2|".
  for (auto it = loose_.lower_bound(prefix); it != loose_.end() && it->first.starts_with(prefix);
       ++it) {
    if (it->second.Get() != nullptr)
      loaded.emplace_back(it->first.substr(prefix.size()), it->second);
  }
  int changed = 0;
  for (auto& [type, ref] : loaded) {
    Asset* current = ref.Get();
    // Decode afresh: drop the cached entry for the call, then put the live asset back.
    loose_.erase(prefix + type);
    Asset* fresh = LoadLoose(projectPath, type);
    // Done before the null check, so a file that fails to decode still leaves the live asset
    // cached.
    loose_[prefix + type] = ref;
    if (fresh == nullptr) continue;
    if (current->ReloadFrom(*fresh)) ++changed;
    // The fresh copy (and the texture a fresh sprite made) go with the next unload of unused
    // assets; destroy the copy now so that nothing finds it by accident.
    Object::DestroyImmediate(fresh);
  }
  return changed;
}

int AssetSystem::UnloadUnused() {
  int freed = 0;
  for (;;) {
    // Collected first and destroyed afterwards, so the database is not changed while ForEach walks
    // it. An asset held once, by another unused asset, is skipped in this round and found in the
    // next, when its count has dropped to 0.
    std::vector<Ref<Asset>> unused;
    ObjectDB::Current()->ForEach([&unused](Object& o) {
      if (auto* a = dynamic_cast<Asset*>(&o); a != nullptr && a->HolderCount() <= 0) {
        unused.emplace_back(a);
      }
    });
    if (unused.empty()) return freed;
    for (const Ref<Asset>& a : unused) {
      if (Asset* asset = a.Get()) {
        Object::DestroyImmediate(asset);
        ++freed;
      }
    }
  }
}

std::vector<Asset*> AssetSystem::LoadedAssets() const {
  std::vector<Asset*> out;
  ObjectDB::Current()->ForEach([&out](Object& o) {
    if (auto* a = dynamic_cast<Asset*>(&o)) out.push_back(a);
  });
  return out;
}

bool AssetSystem::AddBundle(Bundle& bundle) {
  // An entry whose bundle is gone reads as null, so its name can be taken again.
  if (FindBundle(bundle.Name()) != nullptr) return false;
  bundles_[bundle.Name()] = Ref<Bundle>(&bundle);
  return true;
}

void AssetSystem::RemoveBundle(const Bundle& bundle) {
  const auto it = bundles_.find(bundle.Name());
  // The identity check keeps a different live bundle of the same name registered.
  if (it != bundles_.end() && (it->second.Get() == &bundle || it->second.IsNull())) {
    bundles_.erase(it);
  }
}

Bundle* AssetSystem::FindBundle(std::string_view name) const {
  const auto it = bundles_.find(name);
  return it == bundles_.end() ? nullptr : it->second.Get();
}

std::vector<Bundle*> AssetSystem::OpenBundles() const {
  std::vector<Bundle*> out;
  for (const auto& [name, ref] : bundles_) {
    if (Bundle* b = ref.Get()) out.push_back(b);
  }
  return out;
}

}  // namespace engine
