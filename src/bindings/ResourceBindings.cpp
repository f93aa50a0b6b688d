// Script-facing classes of the resources subsystem and the engine's asset types.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/BindingList.h"
#include "engine/content/AudioClip.h"
#include "engine/content/DataAsset.h"
#include "engine/content/Material.h"
#include "engine/content/OVSpriteObj.h"
#include "engine/content/Sprite.h"
#include "engine/content/TextAsset.h"
#include "engine/content/Texture2D.h"
#include "engine/scene/Template.h"
#include "lua/Class.h"
#include "resources/GameObjectSet.h"
#include "resources/ObjectPoolManager.h"
#include "resources/RefObject.h"
#include "resources/ResourceManager.h"
#include "resources/SceneManager.h"
#include "resources/SpriteSet.h"
#include "resources/TimeObject.h"
#include "script/LuaCSCoroutine.h"

namespace orvo::bindings {
namespace {

using engine::GameObject;
using Orvo::GameObjectSet;

// ---- engine assets ----
std::string AssetPath(engine::Asset& a) {
  return a.ProjectPath();
}
int TextureWidth(engine::Texture2D& t) {
  return t.Width();
}
int TextureHeight(engine::Texture2D& t) {
  return t.Height();
}
engine::Texture2D* SpriteTexture(engine::Sprite& s) {
  return s.GetTexture();
}
engine::Rect SpriteRect(engine::Sprite& s) {
  return s.GetRect();
}
engine::Sprite* WrappedSprite(engine::OVSpriteObj& o) {
  return o.sprite();
}
std::string Text(engine::TextAsset& t) {
  return t.text();
}
// The bytes are returned by value, so each read of the property produces a new container. A script
// that loops over them should read the property once and keep the result.
std::vector<uint8_t> Bytes(engine::TextAsset& t) {
  return t.bytes();
}
double ClipLength(engine::AudioClip& c) {
  return c.Length();
}
// The count crosses as a double, which holds whole numbers exactly up to 2^53.
double ClipSamples(engine::AudioClip& c) {
  return static_cast<double>(c.Samples());
}
int ClipChannels(engine::AudioClip& c) {
  return c.Channels();
}
int ClipFrequency(engine::AudioClip& c) {
  return c.Frequency();
}
std::string ShaderName(engine::Material& m) {
  return m.ShaderName();
}
GameObject* Instantiate(engine::Template& t) {
  return t.Instantiate();
}
// Leaving out the flag means false: Instantiate(parent) and Instantiate(parent, false) end in the
// same call.
GameObject* InstantiateUnder(engine::Template& t, engine::Transform* parent) {
  return t.Instantiate(parent, false);
}
GameObject* InstantiateUnderKeeping(engine::Template& t, engine::Transform* parent, bool stays) {
  return t.Instantiate(parent, stays);
}

// Base classes are registered ahead of the classes that name them: Asset first, and DataAsset
// before OVSpriteObj. Keep that order when adding a type.
void BindAssets(lua::LuaState& state) {
  using lua::Class;
  Class<engine::Asset>(state, "Engine.Asset")
      .Base<engine::Object>()
      .Property<&AssetPath>("projectPath");
  Class<engine::Texture2D>(state, "Engine.Texture2D")
      .Base<engine::Asset>()
      .Property<&TextureWidth>("width")
      .Property<&TextureHeight>("height");
  Class<engine::Sprite>(state, "Engine.Sprite")
      .Base<engine::Asset>()
      .Property<&SpriteTexture>("texture")
      .Property<&SpriteRect>("rect");
  // Adds no members of its own, but it is the base of OVSpriteObj and the type LoadAsset returns.
  Class<engine::DataAsset>(state, "Engine.DataAsset").Base<engine::Asset>();
  Class<engine::OVSpriteObj>(state, "Engine.OVSpriteObj")
      .Base<engine::DataAsset>()
      .Property<&WrappedSprite>("sprite");
  Class<engine::TextAsset>(state, "Engine.TextAsset")
      .Base<engine::Asset>()
      .Property<&Text>("text")
      .Property<&Bytes>("bytes");
  Class<engine::AudioClip>(state, "Engine.AudioClip")
      .Base<engine::Asset>()
      .Property<&ClipLength>("length")
      .Property<&ClipSamples>("samples")
      .Property<&ClipChannels>("channels")
      .Property<&ClipFrequency>("frequency");
  Class<engine::Shader>(state, "Engine.Shader")
      .Base<engine::Asset>()
      .Static<&engine::Shader::Find>("Find");
  Class<engine::Material>(state, "Engine.Material")
      .Base<engine::Asset>()
      .Property<&ShaderName>("shaderName");
  // The three forms differ in argument count: none, a parent, or a parent and the flag.
  Class<engine::Template>(state, "Engine.Template")
      .Base<engine::Asset>()
      .Method<&Instantiate, &InstantiateUnder, &InstantiateUnderKeeping>("Instantiate");
}

// ---- loaders ----
// The type a loader is asked for, given as a class table (Engine.GameObject, Engine.Sprite):
// the class's simple name, which is what the loaders take as a string. A class table prints as
// its script path ("Engine.GameObject").
std::string TypeNameOf(const lua::LuaTable& type, const char* operation) {
  // Stays empty when the table cannot be pushed, has no __tostring, or that returns something
  // other than a string. All three cases then fail the dot test below and raise the same error.
  std::string name;
  if (lua_State* L = type.State(); L != nullptr && type.Push(L)) {
    // luaL_callmeta pushes a result only when it returns non-zero, so the pop of that result
    // belongs inside this branch. The second pop removes the table, leaving the stack as it was
    // found.
    if (luaL_callmeta(L, -1, "__tostring") != 0) {
      // The text is copied into name before the pop, because Lua's pointer is only good while the
      // string is still reachable. Testing the exact type also keeps a number from being converted
      // and accepted.
      if (lua_type(L, -1) == LUA_TSTRING) name = lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  // The last dot counts, so "Orvo.GameObjectSet.ObjKey" gives "ObjKey". For "Engine.GameObject"
  // the dot is at 6 and substr(7) gives "GameObject". A name with no dot, or one ending in a dot
  // such as "Engine.", is refused.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) {
    throw std::invalid_argument(std::string("invalid arguments to Orvo.ResourceManager.") +
                                operation + "!");
  }
  return name.substr(dot + 1);
}
// Every loader takes an absent path (nil) as it takes a missing asset: it returns absent, here
// without searching anything.
using Path = std::optional<std::string>;
// Only an absent name is stopped here; an empty string counts as present and goes on to the
// loader.
std::shared_ptr<Orvo::TimeObject> LoadAssetBundle(const Path& bundleName, bool withDepends) {
  return bundleName ? Orvo::ResourceManager::LoadAssetBundle(*bundleName, withDepends) : nullptr;
}
std::shared_ptr<Orvo::RefObject> LoadPrefab(const Path& path, const std::string& type) {
  return path ? Orvo::ResourceManager::LoadPrefab(*path, type) : nullptr;
}
std::shared_ptr<Orvo::RefObject> LoadPrefabOfClass(const Path& path, const lua::LuaTable& type) {
  // The class is resolved before the path is looked at, so an unusable class table raises an error
  // even when the path is nil.
  const std::string name = TypeNameOf(type, "LoadPrefab");
  return path ? Orvo::ResourceManager::LoadPrefab(*path, name) : nullptr;
}
engine::DataAsset* LoadAsset(const Path& assetPath) {
  return assetPath ? Orvo::ResourceManager::LoadAsset(*assetPath) : nullptr;
}
engine::Sprite* LoadSprite(const Path& path) {
  return path ? Orvo::ResourceManager::LoadSprite(*path) : nullptr;
}
engine::AudioClip* LoadAudio(const Path& name) {
  // Unlike the loaders above, this one does not return early: an absent name is passed on as an
  // empty string.
  return Orvo::ResourceManager::LoadAudio(name.value_or(""));
}
void LoadPrefabAsync(const Path& path, const std::string& type,
                     Callback<std::shared_ptr<Orvo::RefObject>> callback) {
  // There is no early return for an absent path, because this wrapper never runs the callback
  // itself. The callback is handed on in either case.
  Orvo::ResourceManager::LoadPrefabAsync(path.value_or(""), type, std::move(callback));
}
void LoadPrefabAsyncOfClass(const Path& path, const lua::LuaTable& type,
                            Callback<std::shared_ptr<Orvo::RefObject>> callback) {
  // TypeNameOf runs while the arguments are being prepared, so a bad class table raises an error
  // before any load is started.
  Orvo::ResourceManager::LoadPrefabAsync(path.value_or(""), TypeNameOf(type, "LoadPrefabAsync"),
                                         std::move(callback));
}

// isRecovery has no effect, so a script may leave it out.
void DestoryObjAlone(GameObject* obj) {
  Orvo::ObjectPoolManager::DestoryObj(obj, false);
}

// ---- holders ----
engine::Object* HeldObject(Orvo::RefObject& r) {
  // Reading the object takes no reference in this wrapper; scripts change the count through
  // IncreaseRefCount and DecreaseRefCount.
  return r.obj();
}
int HeldCount(Orvo::RefObject& r) {
  return r.RefCount();
}

// ---- GameObjectSet entries cross as small objects of their own ----
std::string EntryKey(GameObjectSet::ObjKey& e) {
  return e.key;
}
void SetEntryKey(GameObjectSet::ObjKey& e, std::string key) {
  e.key = std::move(key);
}
GameObject* EntryObj(GameObjectSet::ObjKey& e) {
  return e.obj.Get();
}
void SetEntryObj(GameObjectSet::ObjKey& e, GameObject* obj) {
  e.obj = obj;
}
// Returns copies of the entries, not the entries themselves. Changing the key or obj of a returned
// entry leaves the set as it was until the list is assigned back to objs.
std::vector<std::shared_ptr<GameObjectSet::ObjKey>> Entries(GameObjectSet& set) {
  std::vector<std::shared_ptr<GameObjectSet::ObjKey>> out;
  for (const GameObjectSet::ObjKey& e : set.objs)
    out.push_back(std::make_shared<GameObjectSet::ObjKey>(e));
  return out;
}
// Replaces the whole list and does not merge. Order and repeated keys are kept and null entries
// are dropped, so {a, null, b} leaves two entries. Entries are copied in, so later changes to the
// script's objects do not reach the set.
void SetEntries(GameObjectSet& set, std::vector<std::shared_ptr<GameObjectSet::ObjKey>> entries) {
  // Without this, reading three entries and assigning them back would leave six. Clearing first
  // loses nothing, since the new entries are held separately from the set.
  set.objs.clear();
  for (const auto& e : entries) {
    if (e) set.objs.push_back(*e);
  }
}

// Leaves the caching choice to getSprite's own one-argument call, so no default is repeated here.
engine::Sprite* GetSprite(Orvo::SpriteSet& set, const std::string& name) {
  return set.getSprite(name);
}
engine::Sprite* GetSpriteCaching(Orvo::SpriteSet& set, const std::string& name, bool isCache) {
  return set.getSprite(name, isCache);
}

Orvo::LuaCSCoroutine* RoutineHost(Orvo::SceneManager& m) {
  return m.luaCSCoroutine();
}
// Passes an empty second argument, so a script can start the load with just the scene name.
void LoadSceneAsyncQuiet(Orvo::SceneManager& m, const std::string& name) {
  m.LoadSceneAsync(name, {});
}

}  // namespace

// Asset types are registered first, since the loaders bound afterwards return sprites, clips and
// data assets.
void BindResources(lua::LuaState& state) {
  using lua::Class;
  using namespace Orvo;
  BindAssets(state);
  Class<RefObject>(state, "Orvo.RefObject")
      .Static<&RefObject::Create>("Create")
      .Method<&RefObject::IncreaseRefCount>("IncreaseRefCount")
      .Method<&RefObject::DecreaseRefCount>("DecreaseRefCount")
      .Property<&HeldObject>("obj")
      .Property<&HeldCount>("RefCount");
  // Bundle holders reach scripts only as results of LoadAssetBundle.
  Class<TimeObject>(state, "Orvo.TimeObject");
  // The unqualified names here are the wrappers above, not the ResourceManager members. Binding
  // the members directly would bypass the handling of nil paths and class tables. checkVersion is
  // the exception: it is a member and needs an object.
  Class<ResourceManager>(state, "Orvo.ResourceManager")
      .Static<&LoadAssetBundle>("LoadAssetBundle")
      .Static<&LoadPrefab, &LoadPrefabOfClass>("LoadPrefab")
      .Static<&LoadAsset>("LoadAsset")
      .Static<&LoadSprite>("LoadSprite")
      .Static<&LoadAudio>("LoadAudio")
      .Static<&LoadPrefabAsync, &LoadPrefabAsyncOfClass>("LoadPrefabAsync")
      .Method<&ResourceManager::checkVersion>("checkVersion");
  Class<ObjectPoolManager>(state, "Orvo.ObjectPoolManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&ObjectPoolManager::Instance>("Instance")
      .Static<&ObjectPoolManager::LoadPrefabAndInstantiate>("LoadPrefabAndInstantiate")
      .Static<&ObjectPoolManager::DestoryObj, &DestoryObjAlone>("DestoryObj")
      .Method<&ObjectPoolManager::Dispose>("Dispose");
  // The only class here with a constructor: a script creates an entry, fills in key and obj, and
  // puts it in the list it assigns to a set's objs.
  Class<GameObjectSet::ObjKey>(state, "Orvo.GameObjectSet.ObjKey")
      .Constructor<>()
      .Property<&EntryKey, &SetEntryKey>("key")
      .Property<&EntryObj, &SetEntryObj>("obj");
  Class<GameObjectSet>(state, "Orvo.GameObjectSet")
      .Base<engine::Behaviour>()
      .Method<&GameObjectSet::getGameObject>("getGameObject")
      .Method<&GameObjectSet::printAllKeys>("printAllKeys")
      .Property<&Entries, &SetEntries>("objs");
  Class<SpriteSet>(state, "Orvo.SpriteSet")
      .Base<engine::Behaviour>()
      .Method<&GetSprite, &GetSpriteCaching>("getSprite");
  // LoadPrefabAndInstantiate is a method here and needs the manager object, while the function of
  // the same name on ObjectPoolManager is static. LoadSceneAsync accepts a call with or without
  // its second argument.
  Class<SceneManager>(state, "Orvo.SceneManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&SceneManager::Instance>("Instance")
      .Property<&RoutineHost>("LuaCSCoroutine")
      .Method<&SceneManager::GetCurScene>("GetCurScene")
      .Method<&SceneManager::LoadScene>("LoadScene")
      .Method<&SceneManager::LoadSceneAsync, &LoadSceneAsyncQuiet>("LoadSceneAsync")
      .Method<&SceneManager::LoadPrefabAndInstantiate>("LoadPrefabAndInstantiate")
      .Method<&SceneManager::Dispose>("Dispose");
}

}  // namespace orvo::bindings
