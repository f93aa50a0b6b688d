// Engine.* for scripts: enough to find, create, move and destroy objects, and to read time,
// application and screen facts.
#include <array>
#include <cmath>
#include <stdexcept>

#include "bindings/BindingList.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"
#include "engine/player/Screen.h"
#include "engine/player/Time.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"
#include "lua/Class.h"

namespace orvo::bindings {
namespace {

using engine::Behaviour;
using engine::Component;
using engine::GameObject;
using engine::Object;
using engine::RectTransform;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using lua::Class;

// ---- Object ----
std::string ObjectName(Object& o) {
  return o.Name();
}
void SetObjectName(Object& o, const std::string& name) {
  o.SetName(name);
}
// Lua numbers in LuaJIT are doubles, which hold whole numbers exactly up to 2^53, so the id is
// converted here.
double InstanceId(Object& o) {
  return static_cast<double>(o.InstanceId());
}
// A dead object may be destroyed again: it is ignored.
void Destroy(engine::Ref<Object> o) {
  Object::Destroy(o.Get());
}

// A copy of the object (of a component: of its object, returning the copy's matching
// component; of a template: its instance). Without a parent the copy is a root placed where the
// original is in the world.
Object* InstantiateIn(Object* original, Transform* parent, bool worldPositionStays) {
  // A loaded template is copied with its references pointing into the copy.
  if (auto* prefab = dynamic_cast<engine::Template*>(original))
    return prefab->Instantiate(parent, worldPositionStays);
  // A Player has to be current from here on, because the result is dereferenced at once. The
  // template case above returns before this line and uses no scene system of its own accord.
  engine::SceneSystem& scenes = engine::Player::Current()->Scenes();
  if (auto* object = dynamic_cast<GameObject*>(original))
    return scenes.Instantiate(*object, parent, worldPositionStays);
  if (auto* component = dynamic_cast<Component*>(original))
    return scenes.Instantiate(*component, parent, worldPositionStays);
  // A null original also ends here: dynamic_cast of a null pointer gives null, so none of the
  // three cases above matches.
  throw std::invalid_argument("Instantiate needs a GameObject, a Component or a template");
}
// The two-argument form of the script's Instantiate. It fixes worldPositionStays to false, and the
// one-argument form below passes through it with a null parent, so Instantiate(o) becomes
// InstantiateIn(o, nullptr, false).
Object* InstantiateUnder(Object* original, Transform* parent) {
  return InstantiateIn(original, parent, false);
}
Object* Instantiate(Object* original) {
  return InstantiateUnder(original, nullptr);
}

// Keeps a root object (and its subtree) across scene loads; a child object is not moved out of
// its tree (it stays or goes with its root).
void DontDestroyOnLoad(Object* object) {
  // For a component this first cast gives null, and the next line replaces it with the component's
  // object. A null argument, a component without an object and any other kind of Object all leave
  // target null and raise the error below, so the scene system gets a real object.
  GameObject* target = dynamic_cast<GameObject*>(object);
  if (auto* component = dynamic_cast<Component*>(object)) target = component->GetGameObject();
  if (target == nullptr)
    throw std::invalid_argument("DontDestroyOnLoad needs a GameObject or a Component");
  engine::Player::Current()->Scenes().KeepAcrossLoads(*target);
}

// ---- GameObject ----
GameObject* NewGameObject(const std::string& name) {
  return GameObject::Create(name);
}
GameObject* NewUnnamed() {
  return GameObject::Create("New Game Object");
}
// New(name, type): "RectTransform" makes a UI object (its transform a RectTransform); any
// other registered component type is added to the new object.
GameObject* NewWithComponent(const std::string& name, const std::string& type) {
  // The kind of transform is chosen when the object is created, so the two transform names are
  // handled before the registry is asked and are not added as components. "Transform" simply gives
  // an ordinary object, the same as New(name).
  if (type == "RectTransform") return GameObject::Create(name, GameObject::TransformKind::Rect);
  if (type == "Transform") return GameObject::Create(name);
  // The type is checked before anything is created, so a misspelt name raises an error without
  // leaving a half-built object in the scene.
  if (!engine::TypeRegistry::Has(type))
    throw std::invalid_argument("no component type named '" + type + "'");
  GameObject* object = GameObject::Create(name);
  object->AddComponent(type);
  return object;
}
bool ActiveSelf(GameObject& g) {
  return g.ActiveSelf();
}
bool ActiveInHierarchy(GameObject& g) {
  return g.ActiveInHierarchy();
}
void SetActive(GameObject& g, bool active) {
  g.SetActive(active);
}
Transform* ObjectTransform(GameObject& g) {
  return g.GetTransform();
}
GameObject* Find(const std::string& name) {
  return GameObject::Find(name);
}
// A null result from the engine is turned into a script error naming the type, so a script never
// receives nil from this call. GetComponent below differs: there nil is the normal answer for a
// component that is not present.
Component* AddComponent(GameObject& g, const std::string& type) {
  Component* c = g.AddComponent(type);
  if (c == nullptr) throw std::invalid_argument("no component type named '" + type + "'");
  return c;
}
// Whether a component answers to a script's type name: its class's simple name, and
// "Transform" for every transform (a RectTransform is a Transform as well).
bool IsNamed(const Component& c, const std::string& type) {
  // A RectTransform matches here when asked for as "Transform", and on the next line when asked
  // for as "RectTransform". Other classes match only by their exact dynamic type, so asking for
  // "Behaviour" does not find the components derived from it.
  if (type == "Transform" && dynamic_cast<const Transform*>(&c) != nullptr) return true;
  return engine::TypeRegistry::SimpleName(typeid(c)) == type;
}
// Returns the first match in the order of Components(). A component whose destruction was
// requested is passed over even though it is still in the list, so a script that destroys one and
// looks again does not get the dying one back.
Component* GetComponent(GameObject& g, const std::string& type) {
  for (Component* c : g.Components()) {
    if (!c->IsDestroyRequested() && IsNamed(*c, type)) return c;
  }
  return nullptr;
}
// The object and its descendants depth first, inactive ones only when asked (a Lua array).
std::vector<Component*> ComponentsInChildren(GameObject& g, const std::string& type,
                                             bool includeInactive) {
  std::vector<Component*> out;
  // The engine walks the tree for every Component and the name filter is applied afterwards, which
  // keeps the order of the walk. The type is a string known only at run time, so the engine's
  // templated search cannot be given the wanted class directly.
  for (Component* c : g.GetComponentsInChildren<Component>(includeInactive)) {
    if (IsNamed(*c, type)) out.push_back(c);
  }
  return out;
}
// The form without the includeInactive argument; leaving that argument out means false, here and
// in the three other short forms below.
std::vector<Component*> ActiveComponentsInChildren(GameObject& g, const std::string& type) {
  return ComponentsInChildren(g, type, false);
}
// Builds the whole list and takes its first element, so it agrees with GetComponentsInChildren
// about which match comes first, but costs a full walk even when the first object matches. No
// match gives null, not an error.
Component* ComponentInChildren(GameObject& g, const std::string& type, bool includeInactive) {
  const std::vector<Component*> all = ComponentsInChildren(g, type, includeInactive);
  return all.empty() ? nullptr : all.front();
}
Component* ActiveComponentInChildren(GameObject& g, const std::string& type) {
  return ComponentInChildren(g, type, false);
}
// The same searches from a component start at its object.
std::vector<Component*> ComponentsBelow(Component& c, const std::string& type,
                                        bool includeInactive) {
  // The component must still have its object, since the pointer is dereferenced here; the same
  // holds for the three functions below.
  return ComponentsInChildren(*c.GetGameObject(), type, includeInactive);
}
std::vector<Component*> ActiveComponentsBelow(Component& c, const std::string& type) {
  return ComponentsInChildren(*c.GetGameObject(), type, false);
}
Component* ComponentBelow(Component& c, const std::string& type, bool includeInactive) {
  return ComponentInChildren(*c.GetGameObject(), type, includeInactive);
}
Component* ActiveComponentBelow(Component& c, const std::string& type) {
  return ComponentInChildren(*c.GetGameObject(), type, false);
}
// The first component of that type on an active object of the loaded scenes.
Component* FindObjectOfType(const std::string& type) {
  // Uses the same name test as GetComponent, so "Transform" can return a RectTransform here too.
  return GameObject::FindComponent([&type](Component& c) { return IsNamed(c, type); });
}

// ---- Component and Behaviour ----
GameObject* ComponentObject(Component& c) {
  return c.GetGameObject();
}
Transform* ComponentTransform(Component& c) {
  return c.GetTransform();
}
// A component is named by its object: reading or writing `name` on it is the object's name.
std::string ComponentName(Component& c) {
  return c.ObjectName();
}
void SetComponentName(Component& c, const std::string& name) {
  // Writing the name of a component that has no object is silently ignored.
  if (GameObject* object = c.GetGameObject()) object->SetName(name);
}
bool Enabled(Behaviour& b) {
  return b.Enabled();
}
void SetEnabled(Behaviour& b, bool e) {
  b.SetEnabled(e);
}
bool ActiveAndEnabled(Behaviour& b) {
  return b.IsActiveAndEnabled();
}

// ---- Transform ----
Transform* Parent(Transform& t) {
  return t.Parent();
}
// Assigning the parent property and calling SetParent with one argument do the same thing: both
// pass true for worldPositionStays. This is the opposite of Instantiate, whose short forms pass
// false. Only the two-argument SetParent lets a script choose.
void SetParentProperty(Transform& t, Transform* p) {
  t.SetParent(p, true);
}
void SetParent1(Transform& t, Transform* p) {
  t.SetParent(p, true);
}
void SetParent2(Transform& t, Transform* p, bool worldStays) {
  t.SetParent(p, worldStays);
}
int ChildCount(Transform& t) {
  return t.ChildCount();
}
Transform* GetChild(Transform& t, int i) {
  return t.GetChild(i);
}
Transform* FindChild(Transform& t, const std::string& path) {
  return t.Find(path);
}
Transform* Root(Transform& t) {
  return t.Root();
}
bool IsChildOf(Transform& t, Transform* other) {
  // A null other answers false here and is not passed on to the engine, so a script may ask about
  // a parent it does not have.
  return other != nullptr && t.IsChildOf(other);
}
int GetSiblingIndex(Transform& t) {
  return t.GetSiblingIndex();
}
void SetSiblingIndex(Transform& t, int i) {
  t.SetSiblingIndex(i);
}
void SetAsFirstSibling(Transform& t) {
  t.SetAsFirstSibling();
}
void SetAsLastSibling(Transform& t) {
  t.SetAsLastSibling();
}
Vector3 Position(Transform& t) {
  return t.Position();
}
void SetPosition(Transform& t, Vector3 v) {
  t.SetPosition(v);
}
Vector3 LocalPosition(Transform& t) {
  return t.LocalPosition();
}
void SetLocalPosition(Transform& t, Vector3 v) {
  t.SetLocalPosition(v);
}
engine::Quaternion Rotation(Transform& t) {
  return t.Rotation();
}
void SetRotation(Transform& t, engine::Quaternion q) {
  t.SetRotation(q);
}
engine::Quaternion LocalRotation(Transform& t) {
  return t.LocalRotation();
}
void SetLocalRotation(Transform& t, engine::Quaternion q) {
  t.SetLocalRotation(q);
}
Vector3 LocalScale(Transform& t) {
  return t.LocalScale();
}
void SetLocalScale(Transform& t, Vector3 v) {
  t.SetLocalScale(v);
}
Vector3 LossyScale(Transform& t) {
  return t.LossyScale();
}
Vector3 TransformPoint(Transform& t, Vector3 v) {
  return t.TransformPoint(v);
}
Vector3 InverseTransformPoint(Transform& t, Vector3 v) {
  return t.InverseTransformPoint(v);
}
// The angles are computed from the world rotation on each read, and the setter below turns them
// into a quaternion. Several triples describe the same rotation, so a script may read back other
// numbers than it wrote; adding to one angle over and over is better done on a value the script
// keeps itself.
Vector3 EulerAngles(Transform& t) {
  return t.Rotation().EulerAngles();
}
void SetEulerAngles(Transform& t, Vector3 v) {
  t.SetRotation(engine::Quaternion::Euler(v));
}
Vector3 LocalEulerAngles(Transform& t) {
  return t.LocalRotation().EulerAngles();
}
void SetLocalEulerAngles(Transform& t, Vector3 v) {
  t.SetLocalRotation(engine::Quaternion::Euler(v));
}
// Moves along the object's own axes (so a turned object moves the way it faces).
void Translate(Transform& t, Vector3 v) {
  // The vector is turned by the world rotation and added to the world position; scale plays no
  // part. For an object at (5, 0, 0) turned 90 degrees about Y, a step of (0, 0, 1) becomes (1, 0,
  // 0) and the object ends at (6, 0, 0).
  t.SetPosition(t.Position() + t.Rotation() * v);
}

// ---- RectTransform ----
Vector2 AnchorMin(RectTransform& r) {
  return r.AnchorMin();
}
void SetAnchorMin(RectTransform& r, Vector2 v) {
  r.SetAnchorMin(v);
}
Vector2 AnchorMax(RectTransform& r) {
  return r.AnchorMax();
}
void SetAnchorMax(RectTransform& r, Vector2 v) {
  r.SetAnchorMax(v);
}
Vector2 Pivot(RectTransform& r) {
  return r.Pivot();
}
void SetPivot(RectTransform& r, Vector2 v) {
  r.SetPivot(v);
}
Vector2 AnchoredPosition(RectTransform& r) {
  return r.AnchoredPosition();
}
void SetAnchoredPosition(RectTransform& r, Vector2 v) {
  r.SetAnchoredPosition(v);
}
Vector2 SizeDelta(RectTransform& r) {
  return r.SizeDelta();
}
void SetSizeDelta(RectTransform& r, Vector2 v) {
  r.SetSizeDelta(v);
}
engine::Rect GetRect(RectTransform& r) {
  return r.GetRect();
}
void SetSizeWithCurrentAnchors(RectTransform& r, int axis, float size) {
  r.SetSizeWithCurrentAnchors(axis, size);
}
std::vector<Vector3> GetWorldCorners(RectTransform& r) {
  // The engine returns a fixed array of four; it is copied in the same order into a vector, the
  // form that reaches scripts as a Lua array.
  const std::array<Vector3, 4> c = r.GetWorldCorners();
  return {c.begin(), c.end()};
}

// ---- Time, Application, Screen ----
double TimeValue() {
  return engine::Time::GameTime();
}
double FrameCount() {
  return static_cast<double>(engine::Time::FrameCount());
}
int Platform() {
  // Scripts get the bare number and compare it with the constants of Engine.RuntimePlatform, which
  // BindPlayer registers.
  return static_cast<int>(engine::Application::Platform());
}
std::string PlatformName() {
  return engine::Application::PlatformName(engine::Application::Platform());
}
// A time scale that is not a finite number would turn game time into NaN or infinity for the
// rest of the run (no wait in seconds would ever end); it is refused.
void SetTimeScale(double scale) {
  // Refuses NaN and both infinities. Zero and negative values are finite, so they pass this test
  // and go on to Time::SetTimeScale.
  if (!std::isfinite(scale))
    throw std::invalid_argument("Engine.Time.timeScale must be a finite number");
  engine::Time::SetTimeScale(scale);
}
// The PNG is written once the current frame is drawn (off-screen in a headless run).
void WriteSnapshot(const std::string& path) {
  engine::RenderSystem* render = engine::RenderSystem::Current();
  // Without a render system no frame would ever be drawn to write the picture, so the script gets
  // an error at once. This is tested before the file name, so a run without drawing reports that
  // reason even when the name is empty as well.
  if (render == nullptr) throw std::runtime_error("WriteSnapshot: this run draws nothing");
  if (path.empty()) throw std::invalid_argument("WriteSnapshot needs a file name");
  render->RequestSnapshot(path);
}
void Quit0() {
  engine::Application::Quit(0);
}
void Quit1(int code) {
  engine::Application::Quit(code);
}

// Classes are registered base first: Object, then Component and GameObject, with Behaviour after
// Component. Where several functions share one script name they differ in their argument count:
// New takes none, a name, or a name and a type, and Instantiate takes one to three arguments. A
// new overload should keep the counts distinct.
void BindObjects(lua::LuaState& state) {
  Class<Object>(state, "Engine.Object")
      .Property<&ObjectName, &SetObjectName>("name")
      .Method<&InstanceId>("GetInstanceID")
      .Static<&Destroy>("Destroy")
      .Static<&Instantiate, &InstantiateUnder, &InstantiateIn>("Instantiate")
      .Static<&DontDestroyOnLoad>("DontDestroyOnLoad")
      .Static<&FindObjectOfType>("FindObjectOfType");
  // The name property is bound again although Object already has one, because for a component it
  // must read and write the name of the object it sits on.
  Class<Component>(state, "Engine.Component")
      .Base<Object>()
      .Property<&ComponentObject>("gameObject")
      .Property<&ComponentTransform>("transform")
      .Property<&ComponentName, &SetComponentName>("name")
      .Method<&ActiveComponentsBelow, &ComponentsBelow>("GetComponentsInChildren")
      .Method<&ActiveComponentBelow, &ComponentBelow>("GetComponentInChildren");
  Class<Behaviour>(state, "Engine.Behaviour")
      .Base<Component>()
      .Property<&Enabled, &SetEnabled>("enabled")
      .Property<&ActiveAndEnabled>("isActiveAndEnabled");
  Class<GameObject>(state, "Engine.GameObject")
      .Base<Object>()
      .Static<&NewGameObject, &NewUnnamed, &NewWithComponent>("New")
      .Static<&Find>("Find")
      .Property<&ActiveSelf>("activeSelf")
      .Property<&ActiveInHierarchy>("activeInHierarchy")
      .Property<&ObjectTransform>("transform")
      .Method<&SetActive>("SetActive")
      .Method<&AddComponent>("AddComponent")
      .Method<&GetComponent>("GetComponent")
      .Method<&ActiveComponentsInChildren, &ComponentsInChildren>("GetComponentsInChildren")
      .Method<&ActiveComponentInChildren, &ComponentInChildren>("GetComponentInChildren");
}

void BindTransforms(lua::LuaState& state) {
  // Component is named as the base, so BindObjects has to have run on this state first. Properties
  // with one function, such as childCount, root and lossyScale, have no setter.
  Class<Transform>(state, "Engine.Transform")
      .Base<Component>()
      .Property<&Parent, &SetParentProperty>("parent")
      .Method<&SetParent1, &SetParent2>("SetParent")
      .Property<&ChildCount>("childCount")
      .Method<&GetChild>("GetChild")
      .Method<&FindChild>("Find")
      .Property<&Root>("root")
      .Method<&IsChildOf>("IsChildOf")
      .Method<&GetSiblingIndex>("GetSiblingIndex")
      .Method<&SetSiblingIndex>("SetSiblingIndex")
      .Method<&SetAsFirstSibling>("SetAsFirstSibling")
      .Method<&SetAsLastSibling>("SetAsLastSibling")
      .Property<&Position, &SetPosition>("position")
      .Property<&LocalPosition, &SetLocalPosition>("localPosition")
      .Property<&Rotation, &SetRotation>("rotation")
      .Property<&LocalRotation, &SetLocalRotation>("localRotation")
      .Property<&EulerAngles, &SetEulerAngles>("eulerAngles")
      .Property<&LocalEulerAngles, &SetLocalEulerAngles>("localEulerAngles")
      .Property<&LocalScale, &SetLocalScale>("localScale")
      .Property<&LossyScale>("lossyScale")
      .Method<&TransformPoint>("TransformPoint")
      .Method<&InverseTransformPoint>("InverseTransformPoint")
      .Method<&Translate>("Translate");
  // Transform is the base, so it must be registered just above. Position, parent and the other
  // Transform members are therefore not repeated for RectTransform.
  Class<RectTransform>(state, "Engine.RectTransform")
      .Base<Transform>()
      .Property<&AnchorMin, &SetAnchorMin>("anchorMin")
      .Property<&AnchorMax, &SetAnchorMax>("anchorMax")
      .Property<&Pivot, &SetPivot>("pivot")
      .Property<&AnchoredPosition, &SetAnchoredPosition>("anchoredPosition")
      .Property<&SizeDelta, &SetSizeDelta>("sizeDelta")
      .Property<&GetRect>("rect")
      .Method<&SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
      .Method<&GetWorldCorners>("GetWorldCorners");
}

// Empty types that only give Class a distinct C++ type for each of the three script tables below.
// Those tables hold static members alone, so no object of these types is needed.
struct TimeTag {};
struct ApplicationTag {};
struct ScreenTag {};

void BindPlayer(lua::LuaState& state) {
  using engine::Application;
  using engine::Screen;
  using engine::Time;
  // Most entries bind the engine's functions directly. The wrappers are there where something is
  // added: time and frameCount go through functions returning double, and setting timeScale goes
  // through the check for finite numbers.
  Class<TimeTag>(state, "Engine.Time")
      .StaticProperty<&Time::DeltaTime>("deltaTime")
      .StaticProperty<&Time::UnscaledDeltaTime>("unscaledDeltaTime")
      .StaticProperty<&TimeValue>("time")
      .StaticProperty<&Time::UnscaledTime>("unscaledTime")
      .StaticProperty<&Time::TimeScale, &SetTimeScale>("timeScale")
      .StaticProperty<&Time::FixedDeltaTime, &Time::SetFixedDeltaTime>("fixedDeltaTime")
      .StaticProperty<&Time::FixedTime>("fixedTime")
      .StaticProperty<&Time::RealtimeSinceStartup>("realtimeSinceStartup")
      .StaticProperty<&FrameCount>("frameCount");
  Class<ApplicationTag>(state, "Engine.Application")
      .StaticProperty<&Application::DataPath>("dataPath")
      .StaticProperty<&Application::PersistentDataPath>("persistentDataPath")
      .StaticProperty<&Application::StreamingAssetsPath>("streamingAssetsPath")
      .StaticProperty<&Platform>("platform")
      .StaticProperty<&PlatformName>("platformName")
      .StaticProperty<&Application::IsEditor>("isEditor")
      .StaticProperty<&Application::Version>("version")
      .StaticProperty<&Application::Identifier>("identifier")
      .StaticProperty<&Application::TargetFrameRate, &Application::SetTargetFrameRate>(
          "targetFrameRate")
      .Static<&Quit0, &Quit1>("Quit")
      .Static<&Application::OpenURL>("OpenURL");
  // These numbers must equal the values of the engine::RuntimePlatform enumerators, since
  // Application.platform returns the enumerator cast to int. They are written out as literals, so
  // a change to the enum has to be repeated here.
  Class<engine::RuntimePlatform>(state, "Engine.RuntimePlatform")
      .Constant("DesktopEditor", 0)
      .Constant("Android", 1)
      .Constant("IPhonePlayer", 2)
      .Constant("LinuxPlayer", 3);
  Class<ScreenTag>(state, "Engine.Screen")
      .StaticProperty<&Screen::Width>("width")
      .StaticProperty<&Screen::Height>("height")
      .StaticProperty<&Screen::Dpi>("dpi")
      .StaticProperty<&Screen::GetSleepTimeout, &Screen::SetSleepTimeout>("sleepTimeout")
      .Static<&Screen::SetResolution>("SetResolution")
      .Static<&WriteSnapshot>("WriteSnapshot");
}

}  // namespace

// The order matters: BindTransforms derives Transform from Component, which BindObjects registers.
// BindPlayer names no base class and does not depend on the other two.
void BindEngine(lua::LuaState& state) {
  BindObjects(state);
  BindTransforms(state);
  BindPlayer(state);
}

}  // namespace orvo::bindings
