/*
 * Carries out scene loads and builds live objects from descriptions. LoadScene and LoadSceneAsync
 * just queue a request, which ApplyPending later turns into a call of Activate; the Now variants
 * call it at once. Activate replaces the loaded scenes, while Instantiate with a description uses
 * the same TreeBuilder and leaves the scenes in place. Both build the tree, apply the fields and
 * then set it active, so that components do not wake before their references are filled in. Copies
 * of live objects go through ObjectCopier.
 */
#include "engine/scene/SceneSystem.h"

#include <stdexcept>

#include <rapidjson/document.h>

#include "engine/content/JsonFields.h"

#include "engine/console/Console.h"
#include "engine/content/AssetSystem.h"
#include "engine/content/FieldReader.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Player.h"
#include "engine/scene/ObjectCopier.h"
#include "engine/scene/SceneFile.h"

namespace engine {

SceneSystem::SceneSystem() : kept_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
  scenes_.push_back(std::make_unique<Scene>("Untitled", nextHandle_++));
  active_ = scenes_.back().get();
}

SceneSystem::~SceneSystem() = default;

// Without a provider no scene exists. The answer is not stored, so each call asks the provider
// again, and Exists has a full description made to learn yes or no.
std::optional<SceneDescription> SceneSystem::Describe(const std::string& name) const {
  if (!provider_) return std::nullopt;
  return provider_(name);
}

bool SceneSystem::Exists(const std::string& name) const {
  return Describe(name).has_value();
}

bool SceneSystem::LoadScene(const std::string& name) {
  if (!Exists(name)) {
    Console::LogError("Scene '" + name + "' couldn't be loaded: there is no scene of that name");
    return false;
  }
  // Only the name is kept, so a second call before ApplyPending runs replaces the first.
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

void SceneSystem::LoadDescriptionNow(const SceneDescription& scene) {
  Activate(scene);
}

void SceneSystem::UnloadAll() {
  for (auto& scene : scenes_) {
    // Relies on DestroyImmediate taking the transform out of the root list, otherwise the loop
    // would not end. The list is read anew each time, since destroying one root may change it.
    while (!scene->Roots().empty()) {
      Object::DestroyImmediate(scene->Roots().back()->GetGameObject());
    }
  }
  scenes_.clear();
  active_ = nullptr;
}

namespace {

// Builds an object tree inactive, then applies authored fields once every object and component
// of the tree exists, so that references can point anywhere in it.
class TreeBuilder final : public FieldResolver {
 public:
  TreeBuilder(std::string_view origin, const FieldResolver& assets, bool sceneMode)
      : origin_(origin), assets_(assets), sceneMode_(sceneMode) {}

  GameObject* Build(const ObjectDescription& d, Transform* parent, bool worldPositionStays,
                    const std::string& path) {
    const bool rect = !d.transform.rect.empty();
    GameObject* object = GameObject::Create(
        d.name, rect ? GameObject::TransformKind::Rect : GameObject::TransformKind::Plain);
    object->SetActive(false);
    // A child's path is longer than its name by at least the slash, so this holds for tops alone.
    // Recorded before the steps below that can throw, so that DestroyAll finds it.
    if (path == d.name) tops_.push_back(object);  // a top: destroyed if the build fails
    Transform* t = object->GetTransform();
    // Take a parent at x = 10, without rotation and with unit scale, and an authored x of 3.
    // Parenting before the values are set gives local 3 and world 13; parenting after them keeps
    // world 3 and makes local -7.
    if (parent != nullptr && !worldPositionStays) t->SetParent(parent, false);
    t->SetLocalPosition(d.transform.position);
    t->SetLocalRotation(d.transform.rotation);
    t->SetLocalScale(d.transform.scale);
    // Before the children, whose rectangles are placed in this one.
    if (rect) ApplyRect(d.transform.rect, *t, path);
    if (parent != nullptr && worldPositionStays) t->SetParent(parent, true);
    for (const ComponentDescription& c : d.components) {
      Component* component = TypeRegistry::Add(c.type, *object);
      if (component == nullptr) {
        throw SceneFileError(std::string(origin_) + ": object '" + path +
                             "': unknown component type '" + c.type + "'");
      }
      if (!c.enabled) Disable(*component, c.type, path);
      // Keeps a pointer to the description, which therefore has to live and stay in place until
      // ApplyFields is done.
      pending_.push_back({component, &c, path});
    }
    for (const ObjectDescription& child : d.children) {
      GameObject* c = Build(child, t, false, path + "/" + child.name);
      // The top is still inactive, so a child set active here does not wake yet.
      c->SetActive(child.active);
    }
    return object;
  }

  void Disable(Component& component, const std::string& type, const std::string& path) const {
    auto* behaviour = dynamic_cast<Behaviour*>(&component);
    if (behaviour == nullptr) {
      throw SceneFileError(std::string(origin_) + ": object '" + path + "': component '" + type +
                           "' has no enabled flag");
    }
    behaviour->SetEnabled(false);
  }

  void ApplyRect(const std::string& json, Transform& t, const std::string& path) const {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    const FieldReader fields(&doc, *this,
                             std::string(origin_) + ": object '" + path + "': transform rect");
    // Runs after the local position is set, because an anchored position in the rect takes over
    // its x and y.
    RectTransform::RectFields().Read(static_cast<Component*>(&t), fields);
  }

  void ApplyFields() {
    for (const Pending& p : pending_) {
      const std::string& type = p.description->type;
      const TypeRegistry::Type* registered = TypeRegistry::Find(type);
      const std::string where =
          std::string(origin_) + ": object '" + p.path + "': component '" + type + "'";
      if (registered == nullptr || registered->fields.Empty()) {
        if (p.description->fields == "{}") continue;
        throw SceneFileError(where + " has no authored fields");
      }
      // Declared outside the branch because json may point into it until the fields are read.
      rapidjson::Document parsedHere;
      const rapidjson::Value* json = nullptr;
      if (p.description->parsed) {
        json = &p.description->parsed->doc;
      } else {
        parsedHere.Parse(p.description->fields.c_str(), p.description->fields.size());
        json = &parsedHere;
      }
      // The registered type made the component, so it is that type.
      registered->fields.Read(p.component, FieldReader(json, *this, where));
    }
  }

  void DestroyAll() {
    for (GameObject* top : tops_)
      Object::DestroyImmediate(top);
    tops_.clear();
  }

  // In a template "" is the top itself and other paths start below it. In a scene "Panel/Icon" is
  // split into the root Panel and "Icon", searched below it. The first top of that name decides:
  // without an Icon there the result is null, even if a later top shares the name.
  GameObject* ObjectAt(std::string_view path) const override {
    if (tops_.empty()) return nullptr;
    if (!sceneMode_) {
      if (path.empty()) return tops_.front();
      Transform* t = tops_.front()->GetTransform()->Find(path);
      return t ? t->GetGameObject() : nullptr;
    }
    const size_t slash = path.find('/');
    const std::string_view root = path.substr(0, slash);
    for (GameObject* top : tops_) {
      if (top->Name() != root) continue;
      if (slash == std::string_view::npos) return top;
      Transform* t = top->GetTransform()->Find(path.substr(slash + 1));
      return t ? t->GetGameObject() : nullptr;
    }
    return nullptr;
  }
  Asset* AssetAt(std::string_view projectPath, std::string_view type) const override {
    return assets_.AssetAt(projectPath, type);
  }
  bool KnownMissing(std::string_view projectPath, std::string_view type) const override {
    return assets_.KnownMissing(projectPath, type);
  }

 private:
  struct Pending {
    Component* component;
    const ComponentDescription* description;
    std::string path;
  };
  std::string_view origin_;
  const FieldResolver& assets_;
  bool sceneMode_;
  std::vector<GameObject*> tops_;
  std::vector<Pending> pending_;
};

}  // namespace

// If building throws, the old scene is already gone and the new one remains active without the
// objects built for it.
void SceneSystem::Activate(const SceneDescription& description) {
  UnloadAll();
  scenes_.push_back(std::make_unique<Scene>(description.name, nextHandle_++));
  active_ = scenes_.back().get();
  const std::string origin = "scene '" + description.name + "'";
  const FieldResolver& assets =
      description.assets ? *description.assets : Player::Current()->Assets();
  TreeBuilder builder(origin, assets, true);
  // Waking one root runs behaviours that may destroy another, so the roots are held as Ref and
  // asked again before each is activated. Entry i belongs to description.roots[i].
  std::vector<Ref<GameObject>> tops;
  try {
    for (const ObjectDescription& root : description.roots) {
      tops.emplace_back(builder.Build(root, nullptr, false, root.name));
    }
    builder.ApplyFields();
  } catch (...) {
    builder.DestroyAll();
    throw;
  }
  for (size_t i = 0; i < tops.size(); ++i) {
    if (GameObject* top = tops[i].Get()) top->SetActive(description.roots[i].active);
  }
  // A copy, so that listeners may add or remove entries while running; such a change takes effect
  // with the next load. A std::exception from one is reported and the remaining listeners still
  // run.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    try {
      listener(*active_);
    } catch (const std::exception& e) {
      Player::Current()->ReportException("scene-loaded listener", e);
    }
  }
}

// Counts one level for as long as it lives, also when an exception leaves the scope. It cannot be
// copied, since a second destructor would count down twice.
class SceneSystem::DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

// The caller has to keep the result in a named local, as a discarded one would count down at once.
// A refused call throws before counting and leaves the depth as it was.
SceneSystem::DepthGuard SceneSystem::EnterInstantiate(std::string_view origin) {
  if (instantiateDepth_ >= kMaxInstantiateDepth) {
    throw SceneFileError(
        std::string(origin) +
        ": instantiations nested too deeply (does a template instantiate itself?)");
  }
  return DepthGuard(instantiateDepth_);
}

GameObject* SceneSystem::Instantiate(const GameObject& original, Transform* parent,
                                     bool worldPositionStays) {
  const DepthGuard guard = EnterInstantiate("copy of '" + original.Name() + "'");
  return ObjectCopier().Copy(original, parent, worldPositionStays);
}

Component* SceneSystem::Instantiate(const Component& original, Transform* parent,
                                    bool worldPositionStays) {
  const DepthGuard guard = EnterInstantiate("copy of '" + original.ObjectName() + "'");
  ObjectCopier copier;
  copier.Copy(*original.GetGameObject(), parent, worldPositionStays);
  return copier.Map(const_cast<Component*>(&original));
}

GameObject* SceneSystem::Instantiate(const ObjectDescription& description, Transform* parent,
                                     std::string_view origin, const InstantiateOptions& options) {
  const DepthGuard guard = EnterInstantiate(origin);
  const FieldResolver& assets = options.assets ? *options.assets : Player::Current()->Assets();
  TreeBuilder builder(origin, assets, false);
  GameObject* top = nullptr;
  try {
    top = builder.Build(description, parent, options.worldPositionStays, description.name);
    builder.ApplyFields();
  } catch (...) {
    // A half-built copy must not stay behind.
    builder.DestroyAll();
    throw;
  }
  // Done last and with the guard still held, so that templates instantiated by waking behaviours
  // count as nested.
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
  // Several requests share one unload pass, but each gets its own operation to wait on.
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
  for (auto& scene : scenes_)
    out.push_back(scene.get());
  out.push_back(kept_.get());
  return out;
}

void SceneSystem::ApplyPending() {
  if (pendingLoad_) {
    const std::string name = std::move(*pendingLoad_);
    // Cleared before activating, so that a LoadScene made by the new scene's behaviours stays for
    // the next call. A scene that no longer exists by now is passed over quietly.
    pendingLoad_.reset();
    if (std::optional<SceneDescription> scene = Describe(name)) Activate(*scene);
  }
  // Asynchronous loads: read the scene first (progress 0.9), activate once allowed.
  for (size_t i = 0; i < asyncLoads_.size();) {
    AsyncLoad& load = asyncLoads_[i];
    if (!load.description) {
      load.description = Describe(load.name);
      if (!load.description) {
        // Completes even though nothing was loaded, so that whoever waits for it is released.
        load.operation->Complete();
        asyncLoads_.erase(asyncLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      load.operation->SetProgress(0.9f);
    }
    if (load.operation->AllowSceneActivation()) {
      // Moved out and taken off the queue before Activate, which may queue further loads and so
      // move the storage that load refers to. If Activate throws, the entry is not tried again.
      // Index i then names the next entry, hence no increment.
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
    // Taken over first, so a request made during unloading waits for the next pass. Operations
    // complete after both the assets and the hook are done.
    const auto unloads = std::move(pendingUnloads_);
    pendingUnloads_.clear();
    ++unloadCount_;
    Player::Current()->Assets().UnloadUnused();
    if (unloadHook_) unloadHook_();
    for (const auto& operation : unloads)
      operation->Complete();
  }
}

}  // namespace engine
