#include "engine/scene/SceneSystem.h"

#include <stdexcept>

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"

namespace engine {

SceneSystem::SceneSystem()
    : kept_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  scenes_.push_back(std::make_unique<Scene>("Untitled", nextHandle_++));
  active_ = scenes_.back().get();
}

SceneSystem::~SceneSystem() = default;

std::optional<SceneDescription> SceneSystem::Describe(const std::string& name) const {
  if (!provider_) return std::nullopt;
  return provider_(name);
}

bool SceneSystem::Exists(const std::string& name) const { return Describe(name).has_value(); }

bool SceneSystem::LoadScene(const std::string& name) {
  if (!Exists(name)) {
    Console::LogError("Scene '" + name + "' couldn't be loaded: there is no scene of that name");
    return false;
  }
  pendingLoad_ = name;
  return true;
}

std::shared_ptr<AsyncOperation> SceneSystem::LoadSceneAsync(const std::string& name) {
  if (!Exists(name)) {
    Console::LogError("Scene '" + name + "' couldn't be loaded: there is no scene of that name");
    return nullptr;
  }
  auto operation = std::make_shared<AsyncOperation>();
  asyncLoads_.push_back({name, operation, std::nullopt});
  return operation;
}

void SceneSystem::LoadSceneNow(const std::string& name) {
  std::optional<SceneDescription> scene = Describe(name);
  if (!scene) throw std::runtime_error("there is no scene named '" + name + "'");
  Activate(*scene);
}

void SceneSystem::LoadDescriptionNow(const SceneDescription& scene) { Activate(scene); }

void SceneSystem::UnloadAll() {
  for (auto& scene : scenes_) {
    while (!scene->Roots().empty()) {
      Object::DestroyImmediate(scene->Roots().back()->GetGameObject());
    }
  }
  scenes_.clear();
  active_ = nullptr;
}

void SceneSystem::Activate(const SceneDescription& description) {
  UnloadAll();
  scenes_.push_back(std::make_unique<Scene>(description.name, nextHandle_++));
  active_ = scenes_.back().get();
  for (const ObjectDescription& root : description.roots) {
    Instantiate(root, nullptr, "scene '" + description.name + "'");
  }
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    try {
      listener(*active_);
    } catch (const std::exception& e) {
      Player::Current()->ReportException("scene-loaded listener", e);
    }
  }
}

namespace {

void Fill(GameObject& object, const ObjectDescription& description, std::string_view origin) {
  for (const ComponentDescription& c : description.components) {
    Component* component = TypeRegistry::Add(c.type, object);
    if (component == nullptr) {
      throw SceneFileError(std::string(origin) + ": object '" + description.name +
                           "': unknown component type '" + c.type + "'");
    }
    if (c.fields != "{}") {
      const TypeRegistry::FieldLoader* loader = TypeRegistry::Loader(c.type);
      if (loader == nullptr) {
        throw SceneFileError(std::string(origin) + ": object '" + description.name +
                             "': component '" + c.type + "' has no authored fields");
      }
      (*loader)(*component, c.fields);
    }
  }
  for (const ObjectDescription& child : description.children) {
    GameObject* childObject = GameObject::Create(child.name);
    childObject->SetActive(child.active);
    childObject->GetTransform()->SetParent(object.GetTransform(), false);
    Fill(*childObject, child, origin);
  }
}

}  // namespace

GameObject* SceneSystem::Instantiate(const ObjectDescription& description, Transform* parent,
                                     std::string_view origin) {
  // Build under an inactive top object so that nothing wakes before the copy is complete.
  GameObject* top = GameObject::Create(description.name);
  top->SetActive(false);
  try {
    if (parent != nullptr) top->GetTransform()->SetParent(parent, false);
    Fill(*top, description, origin);
  } catch (...) {
    // A half-built copy must not stay behind.
    Object::DestroyImmediate(top);
    throw;
  }
  top->SetActive(description.active);
  return top;
}

int SceneSystem::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
  const int id = nextListener_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void SceneSystem::RemoveSceneLoadedListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

std::shared_ptr<AsyncOperation> SceneSystem::UnloadUnusedAssets() {
  auto operation = std::make_shared<AsyncOperation>();
  pendingUnloads_.push_back(operation);
  return operation;
}

void SceneSystem::KeepAcrossLoads(GameObject& object) {
  Transform* transform = object.GetTransform();
  if (transform->Parent() != nullptr || object.GetScene() == kept_.get()) return;
  auto& roots = object.GetScene()->Roots();
  std::erase(roots, transform);
  kept_->Roots().push_back(transform);
  object.SetSceneRecursive(kept_.get());
}

std::vector<Scene*> SceneSystem::LoadedScenes() {
  std::vector<Scene*> out;
  for (auto& scene : scenes_) out.push_back(scene.get());
  out.push_back(kept_.get());
  return out;
}

void SceneSystem::ApplyPending() {
  if (pendingLoad_) {
    const std::string name = std::move(*pendingLoad_);
    pendingLoad_.reset();
    if (std::optional<SceneDescription> scene = Describe(name)) Activate(*scene);
  }
  // Asynchronous loads: read the scene first (progress 0.9), activate once allowed.
  for (size_t i = 0; i < asyncLoads_.size();) {
    AsyncLoad& load = asyncLoads_[i];
    if (!load.description) {
      load.description = Describe(load.name);
      if (!load.description) {
        load.operation->Complete();
        asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      load.operation->SetProgress(0.9f);
    }
    if (load.operation->AllowSceneActivation()) {
      const SceneDescription scene = std::move(*load.description);
      const auto operation = load.operation;
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
      Activate(scene);
      operation->Complete();
      continue;
    }
    ++i;
  }
  if (!pendingUnloads_.empty()) {
    const auto unloads = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    ++unloadCount_;
    if (unloadHook_) unloadHook_();
    for (const auto& operation : unloads) operation->Complete();
  }
}

}  // namespace engine
