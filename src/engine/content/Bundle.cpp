/*
 * Serves assets out of one open bundle, decoding an entry when it is first asked for. Open
 * registers the bundle with the Player's AssetSystem under a unique name, and Teardown takes it
 * out again. Both load methods search the entry list and pass an index to Decode, which keeps weak
 * references in loaded_ so that an asset still alive is returned again. References inside an entry
 * resolve through the AssetSystem and so can reach other bundles.
 */
#include "engine/content/Bundle.h"

#include <filesystem>

#include "engine/console/Console.h"
#include "engine/content/AssetDecoders.h"
#include "engine/content/AssetSystem.h"
#include "engine/content/DataAsset.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/player/Player.h"

namespace engine {

Bundle::Bundle(std::string name, std::unique_ptr<BundleSource> source)
    : source_(std::move(source)) {
  SetName(std::move(name));
}

Bundle* Bundle::Open(std::string name, std::unique_ptr<BundleSource> source) {
  AssetSystem& assets = Player::Current()->Assets();
  // Tested before Create, so a refused name leaves no bundle object behind, and AddBundle below
  // finds the name free.
  if (assets.FindBundle(name) != nullptr) {
    Console::LogError(
        "The bundle '" + name +
        "' can't be loaded because another bundle with the same name is already loaded");
    return nullptr;
  }
  Bundle* bundle = ObjectDB::Current()->Create<Bundle>(std::move(name), std::move(source));
  assets.AddBundle(*bundle);
  return bundle;
}

Bundle* Bundle::Find(std::string_view name) {
  return Player::Current()->Assets().FindBundle(name);
}

const std::vector<BundleEntry>& Bundle::Entries() const {
  return source_->Entries();
}

bool Bundle::Contains(std::string_view name) const {
  for (const BundleEntry& e : Entries()) {
    if (e.name == name) return true;
  }
  return false;
}

std::vector<std::string> Bundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const BundleEntry& e : Entries())
    names.push_back(e.name);
  return names;
}

Asset* Bundle::LoadAsset(std::string_view name, std::string_view type) {
  // Teardown empties source_, which Entries dereferences.
  if (source_ == nullptr) return nullptr;
  const auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // The type is part of the match, so the search goes on past an entry of the right name but the
    // wrong type, and a later one can still be found.
    if (entries[i].name == name && AssetDecoders::Accepts(entries[i].type, type)) {
      return Decode(i, type);
    }
  }
  return nullptr;
}

Asset* Bundle::LoadAssetAtPath(std::string_view path, std::string_view type) {
  if (source_ == nullptr) return nullptr;
  const auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    // Entries that record no path are skipped, so an empty path matches none of them.
    if (!entries[i].path.empty() && entries[i].path == path &&
        AssetDecoders::Accepts(entries[i].type, type)) {
      return Decode(i, type);
    }
  }
  return nullptr;
}

Asset* Bundle::Decode(size_t index, std::string_view type) {
  const BundleEntry& entry = Entries()[index];
  // One asset per entry, whatever type asked for it; a texture asked for as a sprite has its
  // sprite beside it.
  const std::string key = type == "Sprite" ? entry.name + "|Sprite" : entry.name;
  if (const auto it = loaded_.find(key); it != loaded_.end()) {
    if (Asset* cached = it->second.Get()) {
      // The key leaves out the type, so a cached asset must be checked against the request: a data
      // asset loaded under its own type gives null when asked for as another.
      return type.empty() || type == "Object" || type == "Sprite" || type == "GameObject" ||
                     type == cached->TypeName() ||
                     (type == "DataAsset" && dynamic_cast<DataAsset*>(cached) != nullptr)
                 ? cached
                 : nullptr;
    }
  }
  if (type == "Sprite" && entry.type == "Texture2D") {
    // The sprite covers the entry's texture, which stays the one texture of the entry.
    auto* texture = dynamic_cast<Texture2D*>(Decode(index, "Texture2D"));
    if (texture == nullptr) return nullptr;
    Sprite* sprite = Asset::Create<Sprite>(*texture);
    sprite->SetName(texture->Name());
    sprite->SetProjectPath(texture->ProjectPath());
    loaded_[key] = Ref<Asset>(sprite);
    return sprite;
  }
  const std::string origin = Name() + ": " + entry.name;
  try {
    const std::vector<uint8_t> bytes = source_->Read(index);
    // An entry without a path passes its name instead; AssetSystem::Load later replaces that with
    // the project path it was looking for.
    const std::string path = entry.path.empty() ? entry.name : entry.path;
    Asset* asset =
        AssetDecoders::Decode(entry.type, bytes, type, path, origin, Player::Current()->Assets());
    if (asset != nullptr) loaded_[key] = Ref<Asset>(asset);
    return asset;
  } catch (const std::exception& e) {
    const std::string what = e.what();
    // The origin is put in front only when the message does not mention the bundle yet, which
    // avoids naming it twice.
    Console::LogError(what.find(Name()) == std::string::npos ? origin + ": " + what : what);
    return nullptr;
  }
}

// With false, the loaded assets live on and only the bundle goes. The bundle destroys itself in
// the last line, so callers must not use it afterwards.
void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (unloadAllLoadedObjects) {
    for (const auto& [key, ref] : loaded_)
      Object::DestroyImmediate(ref.Get());
  }
  loaded_.clear();
  Object::DestroyImmediate(this);
}

void Bundle::Teardown() {
  source_.reset();
  // Without a current Player there is no registry to leave.
  if (Player* player = Player::Current()) player->Assets().RemoveBundle(*this);
}

}  // namespace engine
