#pragma once
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"

namespace orvo::lua {

class LuaRef;

// One argument handed from C++ to a script function, without Lua types: nil, a boolean, a
// number, a string (or bytes, which cross as a Lua string), an engine object (its proxy), an
// instance of a registered class (by pointer, not owned), a value type, or a held script value.
// It only borrows what it points to: build it for a call and drop it after.
class ScriptValue {
 public:
  enum class Kind : uint8_t { Nil, Bool, Int, Number, String, Object, Instance, Value, Ref };
  enum class ValueKind : uint8_t { Vector2, Vector3, Vector4, Quaternion, Color, Bounds, Rect };

  ScriptValue() : int_(0) {}
  ScriptValue(std::nullptr_t) : int_(0) {}
  ScriptValue(bool value) : kind_(Kind::Bool), int_(value) {}
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) ScriptValue(T value)
      : kind_(Kind::Int), int_(static_cast<int64_t>(value)) {}
  template <class T>
  requires std::is_enum_v<T> ScriptValue(T value)
      : kind_(Kind::Int), int_(static_cast<int64_t>(value)) {}
  template <class T>
  requires std::is_floating_point_v<T> ScriptValue(T value)
      : kind_(Kind::Number), number_(static_cast<double>(value)) {}
  ScriptValue(std::string_view text) : kind_(Kind::String), text_(text) {}
  ScriptValue(const std::string& text) : kind_(Kind::String), text_(text) {}
  ScriptValue(const char* text) : kind_(text ? Kind::String : Kind::Nil), text_(text ? text : "") {}
  ScriptValue(std::span<const uint8_t> bytes)
      : kind_(Kind::String), text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
  ScriptValue(const std::vector<uint8_t>& bytes)
      : ScriptValue(std::span<const uint8_t>(bytes.data(), bytes.size())) {}
  template <class T>
  requires std::derived_from<T, engine::Object> ScriptValue(T* object)
      : kind_(object ? Kind::Object : Kind::Nil), typed_{object, &typeid(T)} {}
  // Pointers to other classes go through Instance(), never through a conversion to bool.
  template <class T>
  requires(!std::derived_from<T, engine::Object> && !std::is_same_v<std::remove_cv_t<T>, char>)
      ScriptValue(T*)
  = delete;
  ScriptValue(const LuaRef& ref) : kind_(Kind::Ref), ref_(&ref) {}
  ScriptValue(const engine::Vector2& v) : ScriptValue(ValueKind::Vector2, &v) {}
  ScriptValue(const engine::Vector3& v) : ScriptValue(ValueKind::Vector3, &v) {}
  ScriptValue(const engine::Vector4& v) : ScriptValue(ValueKind::Vector4, &v) {}
  ScriptValue(const engine::Quaternion& v) : ScriptValue(ValueKind::Quaternion, &v) {}
  ScriptValue(const engine::Color& v) : ScriptValue(ValueKind::Color, &v) {}
  ScriptValue(const engine::Bounds& v) : ScriptValue(ValueKind::Bounds, &v) {}
  ScriptValue(const engine::Rect& v) : ScriptValue(ValueKind::Rect, &v) {}

  // An instance of a class registered with the binding layer (not an engine object), passed by
  // pointer: the script must not keep it beyond the instance's life.
  template <class T>
  static ScriptValue Instance(T* instance) {
    ScriptValue v;
    if (instance != nullptr) {
      v.kind_ = Kind::Instance;
      v.typed_ = {instance, &typeid(T)};
    }
    return v;
  }

  Kind GetKind() const { return kind_; }
  ValueKind GetValueKind() const { return valueKind_; }
  bool AsBool() const { return int_ != 0; }
  int64_t AsInt() const { return int_; }
  double AsNumber() const { return number_; }
  std::string_view AsString() const { return text_; }
  engine::Object* AsObject() const { return static_cast<engine::Object*>(typed_.pointer); }
  const void* AsPointer() const { return kind_ == Kind::Value ? value_ : typed_.pointer; }
  const std::type_info* Type() const { return typed_.type; }
  const LuaRef* AsRef() const { return ref_; }

 private:
  ScriptValue(ValueKind kind, const void* value)
      : kind_(Kind::Value), valueKind_(kind), value_(value) {}

  struct Typed {
    void* pointer;
    const std::type_info* type;
  };
  Kind kind_ = Kind::Nil;
  ValueKind valueKind_ = ValueKind::Vector3;
  // Which member holds the value follows kind_.
  union {
    int64_t int_;
    double number_;
    std::string_view text_;
    Typed typed_;
    const void* value_;
    const LuaRef* ref_;
  };
};

}  // namespace orvo::lua
