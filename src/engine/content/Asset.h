#pragma once
#include <string>
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/Ref.h"

namespace engine {

// Base of every asset (textures, sprites, data assets, materials, shaders, audio clips,
// templates, the bundle manifest). Like every engine object an asset is owned by the ObjectDB and
// reached through Ref<T>, which reads as null once the asset is freed. Whoever needs an asset to
// stay loaded holds an AssetRef<T> (a counted, strong handle); the unload of unused assets frees
// every asset that no AssetRef holds. Main thread only.
class Asset : public Object {
 public:
  // The project path the asset was built from ("Assets/OVAssets/UI/Login.tpl"), empty for assets
  // made at run time.
  const std::string& ProjectPath() const { return projectPath_; }
  void SetProjectPath(std::string path) { projectPath_ = std::move(path); }

  // The registered type name of the asset ("Texture2D", "Sprite", "OVSpriteObj", ...).
  virtual std::string TypeName() const = 0;

  // Takes the content of `fresh`, the same file decoded again, in place, so that everyone who
  // holds this asset sees the new content (files changed while the game runs). False when this
  // type cannot, or `fresh` is of another type; `fresh` is left to its owner either way.
  virtual bool ReloadFrom(Asset& /*fresh*/) { return false; }

  // Number of AssetRef handles that keep the asset loaded.
  int HolderCount() const { return holders_; }

  // Creates an asset owned by the running Player's object database.
  template <class T, class... A>
  static T* Create(A&&... args) {
    return ObjectDB::Current()->Create<T>(std::forward<A>(args)...);
  }

 protected:
  Asset() = default;

 private:
  template <class T>
  friend class AssetRef;
  std::string projectPath_;
  int holders_ = 0;
};

// A strong handle: while any AssetRef to an asset exists, the unload of unused assets keeps it.
// It still reads as null once the asset is destroyed explicitly (Object::DestroyImmediate).
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::nullptr_t) {}
  explicit AssetRef(T* asset) : ref_(asset) { Hold(); }
  AssetRef(const AssetRef& other) : ref_(other.ref_) { Hold(); }
  AssetRef(AssetRef&& other) noexcept : ref_(other.ref_) { other.ref_.Reset(); }
  template <class U>
  requires std::derived_from<U, T> AssetRef(const AssetRef<U>& other) : AssetRef(other.Get()) {}
  AssetRef& operator=(AssetRef other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }
  ~AssetRef() { Drop(); }

  T* Get() const { return ref_.Get(); }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  const Ref<T>& Weak() const { return ref_; }
  void Reset() { *this = AssetRef(); }

 private:
  void Hold() {
    if (T* a = ref_.Get()) ++static_cast<Asset*>(a)->holders_;
  }
  void Drop() {
    // A handle that outlives its asset (or its Player) resolves to null and releases nothing.
    if (T* a = ref_.Get()) --static_cast<Asset*>(a)->holders_;
  }
  Ref<T> ref_;
};

}  // namespace engine
