#pragma once
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"
#include "engine/math/Quaternion.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace engine {

// The authored fields of a type, declared once and used for every way a component comes into
// being: read from a template or scene file, and carried from the original into a live copy
// (SceneSystem::Instantiate of an existing object). A component type declares them in
//
//   static void DescribeFields(Fields<Image>& f) {
//     f.Include<Graphic>();                                // a base class's fields
//     f.Add("sprite", &Image::sprite, &Image::SetSprite);  // a getter and a setter
//     f.Add("fillAmount", &Image::fillAmount_);            // a data member
//   }
//
// and registers with TypeRegistry::Register<Image>(). A field's kind follows from its C++
// type: bool, integers and enums (JSON numbers), floating point, std::string, Color, Vector2,
// Vector3, Vector4, Rect, std::vector of any field kind, records (a struct with its own
// DescribeFields), references to objects (GameObject*, Ref<GameObject>), to components (T*,
// Ref<T>), to assets (T*, AssetRef<T>) and to any of these (Ref<Object>). Setters run in
// declaration order, before the component wakes.

class FieldSet;
template <class T>
class Fields;

// Where references lead in a live copy: an object or component of the copied tree maps to its
// copy (a component the copy lacks maps to null); anything outside the tree maps to itself.
class CopyMap {
 public:
  virtual ~CopyMap() = default;
  virtual GameObject* Map(GameObject* object) const = 0;
  virtual Component* Map(Component* component) const = 0;
};

// How values of a field's C++ type are read and copied. Each specialisation provides
//   static void Read(const FieldReader& fields, std::string_view key, V& out);
//   static V Copy(const V& value, const CopyMap& map);
// Read leaves `out` unchanged when the field is absent or null (list elements aside).
template <class V>
struct FieldTraits {
  static_assert(sizeof(V) == 0,
                "no field kind for this C++ type (see the list above; a new kind is a "
                "FieldTraits specialisation)");
};

// The fields of one type, type-erased. A component is passed as its Component* (what the
// registry and the scene hold), a record as a pointer to itself.
class FieldSet {
 public:
  struct Field {
    std::string name;
    std::function<void(void* object, const FieldReader& fields)> read;
    std::function<void(const void* from, void* to, const CopyMap& map)> copy;
  };

  // Applies every field present in `fields`; throws AssetError for a field of the wrong kind.
  void Read(void* object, const FieldReader& fields) const;
  // Sets every field of `to` from `from`, references mapped.
  void Copy(const void* from, void* to, const CopyMap& map) const;

  bool Empty() const { return fields_.empty(); }
  const std::vector<Field>& List() const { return fields_; }
  void Append(Field field) { fields_.push_back(std::move(field)); }

 private:
  std::vector<Field> fields_;
};

template <class T>
concept DescribesFields = requires(Fields<T>& f) {
  T::DescribeFields(f);
};

template <class T>
FieldSet DescribeFieldsOf();

namespace field_detail {

// The object behind a field set's pointer, and the pointer for an object (see FieldSet).
template <class T>
T* Self(void* p) {
  if constexpr (std::derived_from<T, Component>) {
    return static_cast<T*>(static_cast<Component*>(p));
  } else {
    return static_cast<T*>(p);
  }
}
template <class T>
const T* Self(const void* p) {
  return Self<T>(const_cast<void*>(p));
}
template <class T>
void* Erase(T* object) {
  if constexpr (std::derived_from<T, Component>) {
    return static_cast<Component*>(object);
  } else {
    return object;
  }
}

}  // namespace field_detail

// The builder a type's DescribeFields fills in.
template <class T>
class Fields {
 public:
  // A data member of T (or of a base class of T).
  template <class V, class C>
  requires(std::derived_from<T, C> && !std::is_function_v<V>) Fields& Add(std::string name,
                                                                          V C::*member) {
    using Traits = FieldTraits<V>;
    const std::string key = name;
    set_.Append({std::move(name),
                 [member, key](void* object, const FieldReader& fields) {
                   Traits::Read(fields, key, field_detail::Self<T>(object)->*member);
                 },
                 [member](const void* from, void* to, const CopyMap& map) {
                   field_detail::Self<T>(to)->*member =
                       Traits::Copy(field_detail::Self<T>(from)->*member, map);
                 }});
    return *this;
  }

  // A value read with `getter` (a const member function or callable on const T&) and written
  // with `setter` (a member function or callable on T& taking the value).
  template <class G, class S>
  Fields& Add(std::string name, G getter, S setter) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    using Traits = FieldTraits<V>;
    const std::string key = name;
    set_.Append({std::move(name),
                 [getter, setter, key](void* object, const FieldReader& fields) {
                   T& t = *field_detail::Self<T>(object);
                   V value = std::invoke(getter, std::as_const(t));
                   Traits::Read(fields, key, value);
                   std::invoke(setter, t, std::move(value));
                 },
                 [getter, setter](const void* from, void* to, const CopyMap& map) {
                   std::invoke(
                       setter, *field_detail::Self<T>(to),
                       Traits::Copy(std::invoke(getter, *field_detail::Self<T>(from)), map));
                 }});
    return *this;
  }

  // The fields of a base class B, described by B::DescribeFields.
  template <class B>
  requires(std::derived_from<T, B>&& DescribesFields<B>) Fields& Include() {
    const FieldSet base = DescribeFieldsOf<B>();
    for (const FieldSet::Field& f : base.List()) {
      set_.Append({f.name,
                   [read = f.read](void* object, const FieldReader& fields) {
                     read(Base<B>(object), fields);
                   },
                   [copy = f.copy](const void* from, void* to, const CopyMap& map) {
                     copy(Base<B>(const_cast<void*>(from)), Base<B>(to), map);
                   }});
    }
    return *this;
  }

  FieldSet Build() && { return std::move(set_); }

 private:
  // This type's pointer as B's field set expects it.
  template <class B>
  static void* Base(void* object) {
    return field_detail::Erase<B>(field_detail::Self<T>(object));
  }
  FieldSet set_;
};

// The field set of T: what T::DescribeFields declares, empty for a type that declares none.
template <class T>
FieldSet DescribeFieldsOf() {
  Fields<T> fields;
  if constexpr (DescribesFields<T>) {
    T::DescribeFields(fields);
  } else {
    // An inherited DescribeFields(Fields<Base>&) would silently drop the type's own fields.
    static_assert(
        !requires { &T::DescribeFields; },
        "declare static void DescribeFields(Fields<T>&) for this type (use "
        "f.Include<Base>() for the base class's fields)");
  }
  return std::move(fields).Build();
}

namespace field_detail {

// The simple class name of a type ("Sprite"), for messages and the asset type to load as.
const std::string& SimpleName(const std::type_info& type);

template <class V>
struct SameInCopy {
  static V Copy(const V& value, const CopyMap&) { return value; }
};

template <class T>
concept ObjectLike = std::same_as<T, GameObject>;
template <class T>
concept ComponentLike = std::derived_from<T, Component>;
template <class T>
concept AssetLike = std::derived_from<T, Asset>;
template <class T>
concept Referable = ObjectLike<T> || ComponentLike<T> || AssetLike<T>;

template <Referable T>
T* ReadReference(const FieldReader& fields, std::string_view key) {
  if constexpr (ObjectLike<T>) {
    return fields.Object(key);
  } else {
    Object* found = nullptr;
    if constexpr (ComponentLike<T>) {
      found = fields.ComponentOf(key);
    } else {
      found = fields.AssetOf(key, std::same_as<T, Asset> ? "" : SimpleName(typeid(T)));
    }
    T* typed = dynamic_cast<T*>(found);
    if (found != nullptr && typed == nullptr) {
      fields.Fail(key, "expected a reference to a " + SimpleName(typeid(T)) + ", found a " +
                           SimpleName(typeid(*found)));
    }
    return typed;
  }
}

// Objects and components of the copied tree become their copies; assets stay shared.
template <Referable T>
T* MapReference(T* value, const CopyMap& map) {
  if constexpr (ObjectLike<T>) {
    return map.Map(value);
  } else if constexpr (ComponentLike<T>) {
    // A counterpart has the original's type.
    return static_cast<T*>(map.Map(static_cast<Component*>(value)));
  } else {
    return value;
  }
}

}  // namespace field_detail

template <>
struct FieldTraits<bool> : field_detail::SameInCopy<bool> {
  static void Read(const FieldReader& f, std::string_view key, bool& out) {
    out = f.Bool(key, out);
  }
};

template <class V>
requires(std::is_floating_point_v<V>) struct FieldTraits<V> : field_detail::SameInCopy<V> {
  static void Read(const FieldReader& f, std::string_view key, V& out) {
    out = static_cast<V>(f.Number(key, static_cast<double>(out)));
  }
};

// Integers and enums: whole JSON numbers within the type's range (an enum's underlying type).
template <class V>
requires((std::is_integral_v<V> && !std::same_as<V, bool>) ||
         std::is_enum_v<V>) struct FieldTraits<V> : field_detail::SameInCopy<V> {
  static void Read(const FieldReader& f, std::string_view key, V& out) {
    using Whole = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>,
                                              std::type_identity<V>>::type;
    using Limits = std::numeric_limits<Whole>;
    if (!f.Has(key)) return;
    const double n = f.Number(key);
    // max() + 1 is a power of two, exact as a double even where max() itself is not.
    const bool fits = n >= static_cast<double>(Limits::lowest()) &&
                      n < static_cast<double>(Limits::max()) + 1.0 && std::trunc(n) == n;
    if (!fits) {
      f.Fail(key, "expected a whole number from " + std::to_string(Limits::lowest()) + " to " +
                      std::to_string(Limits::max()));
    }
    out = static_cast<V>(static_cast<Whole>(n));
  }
};

template <>
struct FieldTraits<std::string> : field_detail::SameInCopy<std::string> {
  static void Read(const FieldReader& f, std::string_view key, std::string& out) {
    if (f.Has(key)) out = f.String(key);
  }
};

template <>
struct FieldTraits<Color> : field_detail::SameInCopy<Color> {
  static void Read(const FieldReader& f, std::string_view key, Color& out) {
    out = f.ColorValue(key, out);
  }
};

template <>
struct FieldTraits<Vector2> : field_detail::SameInCopy<Vector2> {
  static void Read(const FieldReader& f, std::string_view key, Vector2& out) {
    out = f.Vector2Value(key, out);
  }
};

template <>
struct FieldTraits<Vector3> : field_detail::SameInCopy<Vector3> {
  static void Read(const FieldReader& f, std::string_view key, Vector3& out) {
    out = f.Vector3Value(key, out);
  }
};

template <>
struct FieldTraits<Vector4> : field_detail::SameInCopy<Vector4> {
  static void Read(const FieldReader& f, std::string_view key, Vector4& out) {
    out = f.Vector4Value(key, out);
  }
};

template <>
struct FieldTraits<Quaternion> : field_detail::SameInCopy<Quaternion> {
  static void Read(const FieldReader& f, std::string_view key, Quaternion& out) {
    const Vector4 v = f.Vector4Value(key, {out.x, out.y, out.z, out.w});
    out = {v.x, v.y, v.z, v.w};
  }
};

template <>
struct FieldTraits<Rect> : field_detail::SameInCopy<Rect> {
  static void Read(const FieldReader& f, std::string_view key, Rect& out) {
    out = f.RectValue(key, out);
  }
};

// A JSON array; reading replaces the whole list.
template <class E>
struct FieldTraits<std::vector<E>> {
  static void Read(const FieldReader& f, std::string_view key, std::vector<E>& out) {
    if (!f.Has(key)) return;
    const FieldReader items = f.Elements(key);
    const size_t count = f.Count(key);
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      E element{};
      FieldTraits<E>::Read(items, std::to_string(i), element);
      out.push_back(std::move(element));
    }
  }
  static std::vector<E> Copy(const std::vector<E>& value, const CopyMap& map) {
    std::vector<E> out;
    out.reserve(value.size());
    for (const E& element : value)
      out.push_back(FieldTraits<E>::Copy(element, map));
    return out;
  }
};

// A record: a struct (not a component) that describes its own fields; a JSON object.
template <class V>
requires(DescribesFields<V> && !std::derived_from<V, Component>) struct FieldTraits<V> {
  static const FieldSet& Set() {
    static const FieldSet set = DescribeFieldsOf<V>();
    return set;
  }
  static void Read(const FieldReader& f, std::string_view key, V& out) {
    if (f.Has(key)) Set().Read(&out, f.Child(key));
  }
  static V Copy(const V& value, const CopyMap& map) {
    V out = value;
    Set().Copy(&value, &out, map);
    return out;
  }
};

template <field_detail::Referable T>
struct FieldTraits<T*> {
  static void Read(const FieldReader& f, std::string_view key, T*& out) {
    if (f.Has(key)) out = field_detail::ReadReference<T>(f, key);
  }
  static T* Copy(T* value, const CopyMap& map) { return field_detail::MapReference(value, map); }
};

template <field_detail::Referable T>
requires(!field_detail::AssetLike<T>) struct FieldTraits<Ref<T>> {
  static void Read(const FieldReader& f, std::string_view key, Ref<T>& out) {
    if (f.Has(key)) out = field_detail::ReadReference<T>(f, key);
  }
  static Ref<T> Copy(const Ref<T>& value, const CopyMap& map) {
    return field_detail::MapReference(value.Get(), map);
  }
};

// A held asset: the copy holds the same asset.
template <field_detail::AssetLike T>
struct FieldTraits<AssetRef<T>> : field_detail::SameInCopy<AssetRef<T>> {
  static void Read(const FieldReader& f, std::string_view key, AssetRef<T>& out) {
    if (f.Has(key)) out = AssetRef<T>(field_detail::ReadReference<T>(f, key));
  }
};

// A reference to any engine object: {"$ref": path} a scene object of the tree, with
// "component": type a component of it, {"$asset": path} an asset. In a live copy, objects and
// components of the tree become their copies; assets stay shared.
template <>
struct FieldTraits<Ref<Object>> {
  static void Read(const FieldReader& f, std::string_view key, Ref<Object>& out) {
    if (!f.Has(key)) return;
    if (f.KindOf(key) == FieldReader::Kind::AssetRef) {
      out = f.AssetOf(key);
    } else if (f.KindOf(key) == FieldReader::Kind::ObjectRef && f.Child(key).Has("component")) {
      out = f.ComponentOf(key);
    } else {
      out = f.Object(key);
    }
  }
  static Ref<Object> Copy(const Ref<Object>& value, const CopyMap& map) {
    Object* object = value.Get();
    if (auto* gameObject = dynamic_cast<GameObject*>(object)) return map.Map(gameObject);
    if (auto* component = dynamic_cast<Component*>(object)) return map.Map(component);
    return value;
  }
};

}  // namespace engine
