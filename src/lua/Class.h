#pragma once
// Registration of C++ classes with a script environment. A subsystem registers its classes in
// src/bindings/ like this:
//
//   lua::Class<Orvo::SavaManager>(state, "Orvo.SavaManager")
//       .Base<engine::Behaviour>()
//       .StaticProperty<&Orvo::SavaManager::Instance>("Instance")
//       .Method<&Orvo::SavaManager::Dispose>("Dispose")
//       .Static<&Orvo::SavaManager::SaveInt>("SaveInt");
//
// Static operations are dot calls on the class table, methods colon calls on instances;
// properties and fields read and write as fields; several functions given to one name are
// overloads tried in order. A call that fits none raises "invalid arguments to <path>.<name>!".
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "lua/Shim.h"

namespace orvo::lua {

// The type-independent part of a class registration.
class ClassRegistration {
 public:
  enum class Slot { Method, Getter, Setter, Static, StaticGetter, StaticSetter };

  ClassRegistration(LuaState& state, ClassInfo& info, std::string_view path);

  // Adds `fn` under the name (its path "<path>.<name>" is kept for its error messages).
  void Add(Slot slot, std::string_view name, lua_CFunction fn);
  // Adds the Lua shim of `shape` around the flat function `fn` (see BindFlat).
  void AddFlat(Slot slot, std::string_view name, lua_CFunction fn, const std::string& shape);
  // Adds a static operation called through the FFI (see PureFunction); `fn` is its flat form,
  // called instead with arguments of the wrong kinds so that they get the usual error.
  void AddPure(std::string_view name, lua_CFunction fn, PureFunction pure,
               const std::string& shape);
  // Makes the class a kind of `base`: its proxies find the base's methods and properties.
  void AddBase(ClassInfo& base, void* (*cast)(void*));
  // A table of named numbers under the class ("Orvo.UILayer.LayerType").
  void AddEnum(std::string_view name, std::initializer_list<std::pair<const char*, double>> values);
  void AddConstant(std::string_view name, double value);
  void AddConstant(std::string_view name, std::string_view value);
  LuaState& State() { return state_; }
  const ClassInfo& Info() const { return info_; }

 private:
  LuaState& state_;
  ClassInfo& info_;
};

namespace detail {
template <class C, class V>
V MemberValueType(V C::*);

template <auto Member>
struct FieldAccess {
  using Value = decltype(MemberValueType(Member));
  template <class T>
  static Value Get(T* self) {
    return self->*Member;
  }
  template <class T>
  static void Set(T* self, Value value) {
    self->*Member = std::move(value);
  }
};

template <auto* Variable>
struct StaticAccess {
  using Value = std::remove_cvref_t<decltype(*Variable)>;
  static Value Get() { return *Variable; }
  static void Set(Value value) { *Variable = std::move(value); }
};

template <class T, class... A>
std::shared_ptr<T> Construct(A... args) {
  return std::make_shared<T>(std::move(args)...);
}
}  // namespace detail

template <class T>
class Class {
  // One function with value types crosses them flat, through a shim; overload sets do not.
  // Self is T for methods and properties, void for static operations.
  template <class Self, auto... Fs>
  void AddFunction(ClassRegistration::Slot slot, std::string_view name) {
    if constexpr (sizeof...(Fs) == 1) {
      constexpr auto F = (Fs, ...);
      const std::string shape = detail::FlatShape<F, Self>();
      if (!shape.empty()) {
        reg_.AddFlat(slot, name, BindFlat<Self, F>(), shape);
        return;
      }
    }
    reg_.Add(slot, name, Bind<Self, Fs...>());
  }

 public:
  // Registers T at `path` ("Orvo.ForLua"), creating the namespace tables on the way.
  Class(LuaState& state, std::string_view path) : reg_(state, InfoOf<T>(), path) {}

  template <class B>
  Class& Base() {
    static_assert(std::is_base_of_v<B, T>, "Base<B>: B must be a base class of T");
    reg_.AddBase(InfoOf<B>(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
    return *this;
  }

  template <auto... Fs>
  Class& Method(std::string_view name) {
    AddFunction<T, Fs...>(ClassRegistration::Slot::Method, name);
    return *this;
  }

  // A static operation. One whose crossings are all numbers and value types (at least one a
  // value type) is called through LuaJIT's FFI, as PureStatic is, so that no table is made on
  // the C side and the result need not be one; bind an operation that may call into scripts
  // (whose callbacks must not run inside an FFI call) with ScriptStatic instead.
  template <auto... Fs>
  Class& Static(std::string_view name) {
    if constexpr (sizeof...(Fs) == 1) {
      constexpr auto F = (Fs, ...);
      if constexpr (detail::kPureEligible<F>) return PureStatic<F>(name);
    }
    AddFunction<void, Fs...>(ClassRegistration::Slot::Static, name);
    return *this;
  }
  // A static operation that may call into scripts: never through the FFI.
  template <auto... Fs>
  Class& ScriptStatic(std::string_view name) {
    AddFunction<void, Fs...>(ClassRegistration::Slot::Static, name);
    return *this;
  }

  // Get: a const member function or a free function of T* or T&; Set likewise with one value.
  template <auto Get, auto Set = nullptr>
  Class& Property(std::string_view name) {
    AddFunction<T, Get>(ClassRegistration::Slot::Getter, name);
    if constexpr (!std::is_null_pointer_v<decltype(Set)>) {
      AddFunction<T, Set>(ClassRegistration::Slot::Setter, name);
    }
    return *this;
  }

  template <auto Get, auto Set = nullptr>
  Class& StaticProperty(std::string_view name) {
    AddFunction<void, Get>(ClassRegistration::Slot::StaticGetter, name);
    if constexpr (!std::is_null_pointer_v<decltype(Set)>) {
      AddFunction<void, Set>(ClassRegistration::Slot::StaticSetter, name);
    }
    return *this;
  }

  // A static operation of numbers and value types that never calls into scripts nor keeps
  // anything of them, called through LuaJIT's FFI (see PureFunction): the fastest crossing.
  template <auto F>
  Class& PureStatic(std::string_view name) {
    static_assert(!detail::Shape<F, void>::kMethod, "PureStatic binds static operations");
    reg_.AddPure(name, BindFlat<void, F>(), BindPure<F>(), detail::FlatShape<F, void>(true));
    return *this;
  }

  // A public data member, read and written as a field.
  template <auto Member>
  Class& Field(std::string_view name) {
    using A = detail::FieldAccess<Member>;
    return Property<&A::template Get<T>, &A::template Set<T>>(name);
  }
  template <auto Member>
  Class& ReadOnlyField(std::string_view name) {
    using A = detail::FieldAccess<Member>;
    return Property<&A::template Get<T>>(name);
  }

  // A static variable, read and written as a field of the class table.
  template <auto* Variable>
  Class& StaticField(std::string_view name) {
    using A = detail::StaticAccess<Variable>;
    return StaticProperty<&A::Get, &A::Set>(name);
  }

  // Class.New(args...) (also Class(args...)): a new T owned by the script.
  template <class... A>
  Class& Constructor() {
    return Static<&detail::Construct<T, A...>>("New");
  }

  Class& Enum(std::string_view name, std::initializer_list<std::pair<const char*, double>> values) {
    reg_.AddEnum(name, values);
    return *this;
  }
  Class& Constant(std::string_view name, double value) {
    reg_.AddConstant(name, value);
    return *this;
  }
  Class& Constant(std::string_view name, std::string_view value) {
    reg_.AddConstant(name, value);
    return *this;
  }

  // A raw lua_CFunction (for operations with their own stack handling).
  Class& Raw(std::string_view name, lua_CFunction fn, bool method = false) {
    reg_.Add(method ? ClassRegistration::Slot::Method : ClassRegistration::Slot::Static, name, fn);
    return *this;
  }

 private:
  ClassRegistration reg_;
};

}  // namespace orvo::lua
