#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/player/AsyncOperation.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneDescription.h"

namespace engine {

class Component;
class FieldResolver;
class GameObject;
class Transform;

// How a description becomes objects: where asset references resolve (null: the Player's asset
// system) and, with a parent, whether the authored transform is kept as world values
// (worldPositionStays) or as local values under the parent.
struct InstantiateOptions {
  const FieldResolver* assets = nullptr;
  bool worldPositionStays = false;
};

// Finds a scene's content by name; empty when there is no such scene.
using SceneProvider = std::function<std::optional<SceneDescription>(const std::string& name)>;

// The loaded scenes of a Player: the active scene, the scene of objects kept across loads, and
// scene loading. A single load replaces every loaded scene except the kept objects; it is
// applied at the start of the next frame. Main thread only.
class SceneSystem {
 public:
  SceneSystem();
  ~SceneSystem();
  SceneSystem(const SceneSystem&) = delete;
  SceneSystem& operator=(const SceneSystem&) = delete;

  Scene& Active() { return *active_; }
  const std::string& ActiveName() const { return active_->Name(); }
  Scene& KeptScene() { return *kept_; }

  void SetProvider(SceneProvider provider) { provider_ = std::move(provider); }
  bool Exists(const std::string& name) const;

  // Queues a single load for the start of the next frame. An unknown name is reported on the
  // console and changes nothing (false).
  bool LoadScene(const std::string& name);
  // Starts an asynchronous single load. Progress reaches 0.9 once the scene is read; while
  // activation is held back it stays there; activation happens at the start of a frame.
  // Null (with a console error) for an unknown name.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads at once (the host's first scene, tests). Throws std::runtime_error when unknown.
  void LoadSceneNow(const std::string& name);
  void LoadDescriptionNow(const SceneDescription& scene);

  int AddSceneLoadedListener(std::function<void(Scene&)> listener);
  void RemoveSceneLoadedListener(int id);

  // Asks the asset system to free what nothing references; completes at the next frame start,
  // after the Player's AssetSystem::UnloadUnused and then the hook (if any) have run.
  std::shared_ptr<AsyncOperation> UnloadUnusedAssets();
  void SetUnloadUnusedAssetsHook(std::function<void()> hook) { unloadHook_ = std::move(hook); }
  int UnloadUnusedAssetsCount() const { return unloadCount_; }

  // Makes a root object (and its subtree) survive single loads.
  void KeepAcrossLoads(GameObject& object);

  // How deeply instantiations may nest (a component that instantiates a template while it is
  // being created); deeper nesting is a template that instantiates itself.
  static constexpr int kMaxInstantiateDepth = 16;

  // Builds objects from their description: transforms, components, authored fields with their
  // references resolved inside the copy. The copy is complete before any component wakes.
  // Throws SceneFileError (unknown component type, nesting too deep) or AssetError (a field or
  // reference that does not resolve); a half-built copy is destroyed.
  GameObject* Instantiate(const ObjectDescription& description, Transform* parent,
                          std::string_view origin, const InstantiateOptions& options = {});
  // A live copy of an existing object and its subtree, fields and references included
  // (ObjectCopier); with a parent, worldPositionStays keeps the original's world placement.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr,
                          bool worldPositionStays = false);
  // A live copy of the component's object; returns the copy's counterpart of the component
  // (null when the component's type is not registered, so it was not copied).
  Component* Instantiate(const Component& original, Transform* parent = nullptr,
                         bool worldPositionStays = false);

  // Every loaded scene, the kept scene last.
  std::vector<Scene*> LoadedScenes();

  // Frame start: pending loads, activations and unloads.
  void ApplyPending();

 private:
  struct AsyncLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> operation;
    std::optional<SceneDescription> description;
  };

  std::optional<SceneDescription> Describe(const std::string& name) const;
  // Counts one level of nested instantiation for the caller's scope; throws past the limit.
  class DepthGuard;
  [[nodiscard]] DepthGuard EnterInstantiate(std::string_view origin);
  void Activate(const SceneDescription& scene);
  void UnloadAll();

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> kept_;
  Scene* active_ = nullptr;
  SceneProvider provider_;
  std::optional<std::string> pendingLoad_;
  std::vector<AsyncLoad> asyncLoads_;
  std::vector<std::shared_ptr<AsyncOperation>> pendingUnloads_;
  std::function<void()> unloadHook_;
  int unloadCount_ = 0;
  int instantiateDepth_ = 0;
  std::vector<std::pair<int, std::function<void(Scene&)>>> listeners_;
  int nextListener_ = 1;
  int nextHandle_ = 1;
};

}  // namespace engine
