#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"

namespace engine {

// Component types known by name: the simple class name of a type (managers' scene objects are
// named after it), a factory that adds a component of the type to an object by that name (scene
// and template files name their components this way) and the type's authored fields
// (engine/object/Fields.h), which serve files and live copies alike.
class TypeRegistry {
 public:
  struct Type {
    std::string name;
    std::function<Component*(GameObject&)> add;
    FieldSet fields;
  };

  // The class name without namespaces or template arguments ("Orvo::LuaManager" → "LuaManager").
  // Worked out once per type (component searches by name ask for it often).
  static const std::string& SimpleName(const std::type_info& type);
  template <class T>
  static const std::string& SimpleName() {
    static const std::string name = SimpleName(typeid(T));
    return name;
  }

  // Registers T under its simple name with the fields T::DescribeFields declares (none when it
  // declares none). Registering a name again replaces the entry.
  template <class T>
  static void Register() {
    Register(typeid(T), {SimpleName<T>(),
                         [](GameObject& object) -> Component* { return object.AddComponent<T>(); },
                         DescribeFieldsOf<T>()});
  }
  static void Register(const std::type_info& type, Type entry);

  static bool Has(std::string_view name);
  // Adds the named component to the object; null when the name is unknown.
  static Component* Add(std::string_view name, GameObject& object);
  // The registered type of that name or C++ type, or null. Entries stay where they are for the
  // life of the process.
  static const Type* Find(std::string_view name);
  static const Type* Find(const std::type_info& type);
  static std::vector<std::string> Names();
};

}  // namespace engine
