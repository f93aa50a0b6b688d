#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class Asset;
class Component;
class GameObject;

// What references in authored fields point at. An instantiation resolves object paths inside the
// copy being built; every loader resolves asset paths.
class FieldResolver {
 public:
  virtual ~FieldResolver() = default;
  // The object at a slash-separated path from the reference root, or null.
  virtual GameObject* ObjectAt(std::string_view path) const = 0;
  // The asset at a project path, loaded as `type` ("" for its own type), or null.
  virtual Asset* AssetAt(std::string_view projectPath, std::string_view type) const = 0;
  // True for a reference known not to resolve and already reported: it reads as empty instead
  // of failing the read.
  virtual bool KnownMissing(std::string_view /*projectPath*/, std::string_view /*type*/) const {
    return false;
  }
};

// Typed access to the authored fields of a component or data asset (a JSON object). References
// are written as {"$ref": "Panel/Icon"} (an object of the tree), {"$ref": "Panel/Icon",
// "component": "Image"} (a component of it) and {"$asset": "Assets/...", "type": "Sprite"} (an
// asset by project path; "type" is optional). A missing field reads as the default; a field of
// the wrong kind throws AssetError naming the origin and the field.
class FieldReader {
 public:
  // `json` is a rapidjson value (kept opaque here so that headers stay free of the parser);
  // it and the resolver must outlive the reader.
  FieldReader(const void* json, const FieldResolver& resolver, std::string origin,
              std::string prefix = "");

  enum class Kind { Missing, Bool, Number, String, Array, Object, ObjectRef, AssetRef };

  bool Has(std::string_view key) const;
  Kind KindOf(std::string_view key) const;
  std::vector<std::string> Keys() const;

  std::string String(std::string_view key, std::string fallback = "") const;
  double Number(std::string_view key, double fallback = 0) const;
  float Float(std::string_view key, float fallback = 0) const;
  int Int(std::string_view key, int fallback = 0) const;
  bool Bool(std::string_view key, bool fallback = false) const;
  // [r, g, b] or [r, g, b, a], components 0 to 1.
  Color ColorValue(std::string_view key, Color fallback = Color::White()) const;
  Vector2 Vector2Value(std::string_view key, Vector2 fallback = {}) const;
  Vector3 Vector3Value(std::string_view key, Vector3 fallback = {}) const;
  Vector4 Vector4Value(std::string_view key, Vector4 fallback = {}) const;
  // [x, y, width, height].
  Rect RectValue(std::string_view key, Rect fallback = {}) const;
  std::vector<std::string> Strings(std::string_view key) const;

  // Reference fields; null when the field is absent or null. A reference that does not resolve
  // throws.
  GameObject* Object(std::string_view key) const;
  // Element `index` of an array of object references ({"$ref": path} or null).
  GameObject* ObjectElement(std::string_view key, size_t index) const;
  Component* ComponentOf(std::string_view key) const;
  template <class T>
  T* ComponentRef(std::string_view key) const {
    return dynamic_cast<T*>(ComponentOf(key));
  }
  Asset* AssetOf(std::string_view key, std::string_view type = "") const;
  template <class T>
  T* AssetRefOf(std::string_view key, std::string_view type) const {
    return dynamic_cast<T*>(AssetOf(key, type));
  }

  // Arrays of records: the length (0 when absent) and a reader of one element.
  size_t Count(std::string_view key) const;
  FieldReader Element(std::string_view key, size_t index) const;
  // A reader of a nested JSON object field.
  FieldReader Child(std::string_view key) const;
  // A reader of the elements of an array field, keyed by their decimal index ("0", "1", ...),
  // so that lists of any kind read with the same calls as fields.
  FieldReader Elements(std::string_view key) const;

  const std::string& Origin() const { return origin_; }
  // Throws AssetError naming the origin and the field.
  [[noreturn]] void Fail(std::string_view key, const std::string& why) const;

 private:
  FieldReader(const void* json, const FieldResolver& resolver, std::string origin,
              std::string prefix, bool array);
  const void* Member(std::string_view key) const;
  // The field's name as error messages show it ("objs[2].obj").
  std::string FieldPath(std::string_view key) const;
  const void* json_;
  const FieldResolver* resolver_;
  std::string origin_;
  std::string prefix_;
  bool array_ = false;
};

}  // namespace engine
