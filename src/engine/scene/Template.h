#pragma once
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"
#include "engine/scene/SceneDescription.h"

namespace engine {

class GameObject;
class Transform;

// An object template: an object tree read from a template file, with the assets its fields
// reference held (and so kept loaded) as long as the template lives. Instantiating copies it.
class Template final : public Asset, private FieldResolver {
 public:
  Template(ObjectDescription root, std::string origin);

  // How an asset reference that does not resolve is met: as an error (SceneFileError naming
  // the file, object, field and path), or by loading the template with that reference empty
  // and noting the same text in MissingAssets (templates from bundles, whose dependencies may
  // be missing on a device).
  enum class Missing { Fail, Empty };

  // Reads a template file, checks every reference and loads the referenced assets. Throws
  // SceneFileError for a malformed file, and for a broken reference as `missing` says.
  static Template* Parse(std::span<const uint8_t> json, std::string_view origin,
                         const FieldResolver& assets, Missing missing = Missing::Fail);
  static Template* Parse(std::string_view json, std::string_view origin,
                         const FieldResolver& assets, Missing missing = Missing::Fail);

  // The references left empty at the read, one text each; taking them clears them, so the
  // loader that reports them reports them once.
  std::vector<std::string> TakeMissingAssets() { return std::move(missing_); }

  const ObjectDescription& Root() const { return root_; }

  // A copy of the tree. With a parent, worldPositionStays keeps the authored transform as world
  // values; otherwise it becomes the copy's local values under the parent. References inside
  // the copy point into the copy. Throws as SceneSystem::Instantiate.
  GameObject* Instantiate(Transform* parent = nullptr, bool worldPositionStays = false);

  std::string TypeName() const override { return "Template"; }

 private:
  GameObject* ObjectAt(std::string_view) const override { return nullptr; }
  Asset* AssetAt(std::string_view projectPath, std::string_view type) const override;
  bool KnownMissing(std::string_view projectPath, std::string_view type) const override;

  ObjectDescription root_;
  std::string origin_;
  std::map<std::string, AssetRef<Asset>, std::less<>> held_;  // "<path>|<type>"
  std::vector<std::string> missing_;
  bool emptyMissing_ = false;
};

// A scene read from a scene file inside a bundle, with its referenced assets held; it resolves
// them for the scene's activation.
class SceneAsset final : public Asset, public FieldResolver {
 public:
  SceneAsset(SceneDescription scene, std::string origin);
  static SceneAsset* Parse(std::span<const uint8_t> json, std::string_view sceneName,
                           std::string_view origin, const FieldResolver& assets);
  const SceneDescription& Description() const { return scene_; }
  std::string TypeName() const override { return "Scene"; }
  GameObject* ObjectAt(std::string_view) const override { return nullptr; }
  Asset* AssetAt(std::string_view projectPath, std::string_view type) const override;

 private:
  SceneDescription scene_;
  std::string origin_;
  std::map<std::string, AssetRef<Asset>, std::less<>> held_;
};

}  // namespace engine
