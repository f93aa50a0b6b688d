#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/object/GameObject.h"

namespace engine {

class FieldReader;

// Component types known by name: the simple class name of a type (managers' scene objects are
// named after it) and a factory that adds a component of the type to an object by that name
// (scene and template files name their components this way).
class TypeRegistry {
 public:
  // Applies a component's authored fields (JSON object text) after it is created from a file.
  using FieldLoader = std::function<void(Component&, std::string_view json)>;
  // Applies a component's authored fields through typed access with references resolved
  // inside the copy being built (engine/content/FieldReader.h).
  using FieldsReader = std::function<void(Component&, const FieldReader&)>;

  // The class name without namespaces or template arguments ("Orvo::LuaManager" → "LuaManager").
  static std::string SimpleName(const std::type_info& type);
  template <class T>
  static const std::string& SimpleName() {
    static const std::string name = SimpleName(typeid(T));
    return name;
  }

  template <class T>
  static void Register(FieldLoader loader = {}) {
    RegisterFactory(
        SimpleName<T>(), [](GameObject& object) -> Component* { return object.AddComponent<T>(); },
        std::move(loader));
  }
  // Registers T with a typed field reader: read(T&, const FieldReader&).
  template <class T, class F>
  static void RegisterFields(F read) {
    RegisterFactory(SimpleName<T>(),
                    [](GameObject& object) -> Component* { return object.AddComponent<T>(); });
    SetReader(SimpleName<T>(), [read](Component& c, const FieldReader& fields) {
      read(static_cast<T&>(c), fields);
    });
  }
  static void RegisterFactory(const std::string& name, std::function<Component*(GameObject&)> add,
                              FieldLoader loader = {});
  static void SetReader(const std::string& name, FieldsReader reader);

  static bool Has(std::string_view name);
  // Adds the named component to the object; null when the name is unknown.
  static Component* Add(std::string_view name, GameObject& object);
  // The field loader of a type, or null when the type has no authored fields.
  static const FieldLoader* Loader(std::string_view name);
  // The typed field reader of a type, or null.
  static const FieldsReader* Reader(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace engine
