/*
 * Turns template and scene JSON into assets that keep what they reference loaded. Parsing reads
 * the description, checks its asset references, then stores a strong reference to each under a
 * "path|type" key. The finished asset later acts as the resolver for its own fields, answering
 * from that map first and from the current Player's asset system otherwise. Instantiating a
 * template hands its description to the scene system with the template itself as resolver.
 */
#include "engine/scene/Template.h"

#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"

namespace engine {
namespace {

// A reference written without a type keeps the trailing bar: path "a.png" gives "a.png|", distinct
// from "a.png|Texture".
std::string Key(std::string_view path, std::string_view type) {
  return std::string(path) + "|" + std::string(type);
}

// Loads every asset the objects reference and keeps them in `held`. A broken reference is an
// error naming its place, unless `missing` collects it.
void HoldAssets(const std::vector<ObjectDescription>& objects, const FieldResolver& assets,
                std::string_view origin, std::map<std::string, AssetRef<Asset>, std::less<>>& held,
                std::vector<std::string>* missing = nullptr) {
  if (missing != nullptr) {
    *missing = SceneFile::MissingAssets(objects, assets, origin);
  } else {
    SceneFile::CheckAssets(objects, assets, origin);
  }
  for (const FieldRef& ref : SceneFile::AssetRefs(objects)) {
    // A reference that resolves to null still gets an entry, which is how KnownMissing later
    // recognises it. Repeated references keep the first entry.
    held.emplace(Key(ref.path, ref.type), AssetRef<Asset>(assets.AssetAt(ref.path, ref.type)));
  }
}

Asset* FindHeld(const std::map<std::string, AssetRef<Asset>, std::less<>>& held,
                std::string_view path, std::string_view type) {
  // An entry holding null does not end the search; the lookup goes on to the untyped key and then
  // the Player.
  if (const auto it = held.find(Key(path, type)); it != held.end() && it->second) {
    return it->second.Get();
  }
  // A reference written without a type holds the asset's own type; it serves a reader that
  // asks for exactly that type.
  if (const auto it = held.find(Key(path, ""));
      it != held.end() && it->second && it->second->TypeName() == type) {
    return it->second.Get();
  }
  return Player::Current()->Assets().AssetAt(path, type);
}

std::string_view AsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

Template::Template(ObjectDescription root, std::string origin)
    : root_(std::move(root)), origin_(std::move(origin)) {}

Template* Template::Parse(std::span<const uint8_t> json, std::string_view origin,
                          const FieldResolver& assets, Missing missing) {
  return Parse(AsText(json), origin, assets, missing);
}

Template* Template::Parse(std::string_view json, std::string_view origin,
                          const FieldResolver& assets, Missing missing) {
  ObjectDescription root = SceneFile::ParseTemplate(json, origin);
  std::map<std::string, AssetRef<Asset>, std::less<>> held;
  std::vector<std::string> broken;
  // Runs before the asset is created, so a throw here leaves no half-filled template. The braces
  // copy the tree, leaving `root` intact for the move below.
  HoldAssets({root}, assets, origin, held, missing == Missing::Empty ? &broken : nullptr);
  Template* t = Asset::Create<Template>(std::move(root), std::string(origin));
  t->held_ = std::move(held);
  t->missing_ = std::move(broken);
  t->emptyMissing_ = missing == Missing::Empty;
  return t;
}

Asset* Template::AssetAt(std::string_view projectPath, std::string_view type) const {
  return FindHeld(held_, projectPath, type);
}

bool Template::KnownMissing(std::string_view projectPath, std::string_view type) const {
  if (!emptyMissing_) return false;
  // An entry under the exact type decides alone; the untyped key is consulted only when there is
  // none.
  if (const auto it = held_.find(Key(projectPath, type)); it != held_.end()) return !it->second;
  // Written without a type, read as the field's type.
  const auto it = held_.find(Key(projectPath, ""));
  return it != held_.end() && !it->second;
}

GameObject* Template::Instantiate(Transform* parent, bool worldPositionStays) {
  InstantiateOptions options;
  // Fields resolve through this template's held assets rather than directly through the Player's
  // asset system.
  options.assets = this;
  options.worldPositionStays = worldPositionStays;
  return Player::Current()->Scenes().Instantiate(root_, parent, origin_, options);
}

SceneAsset::SceneAsset(SceneDescription scene, std::string origin)
    : scene_(std::move(scene)), origin_(std::move(origin)) {}

SceneAsset* SceneAsset::Parse(std::span<const uint8_t> json, std::string_view sceneName,
                              std::string_view origin, const FieldResolver& assets) {
  SceneDescription scene = SceneFile::Parse(AsText(json), sceneName, origin);
  std::map<std::string, AssetRef<Asset>, std::less<>> held;
  // Without a `missing` list, a broken reference fails the whole parse before any SceneAsset
  // exists.
  HoldAssets(scene.roots, assets, origin, held);
  SceneAsset* s = Asset::Create<SceneAsset>(std::move(scene), std::string(origin));
  s->held_ = std::move(held);
  return s;
}

Asset* SceneAsset::AssetAt(std::string_view projectPath, std::string_view type) const {
  return FindHeld(held_, projectPath, type);
}

}  // namespace engine
