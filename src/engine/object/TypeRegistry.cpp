/*
 * Keeps one process-wide table of component types that can be looked up by simple class name or by
 * C++ type. Registering stores the entry under its name and links the type to that name, so a
 * lookup by type takes two steps and ends at the same entry. One mutex guards both maps; the cache
 * of class names has its own.
 */
#include "engine/object/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/object/GameObject.h"

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  // Nodes of a map stay put, so entries can be handed out by address.
  std::map<std::string, TypeRegistry::Type, std::less<>> entries;
  std::unordered_map<std::type_index, std::string> names;
};

Registry& Instance() {
  static Registry registry;
  return registry;
}

}  // namespace

namespace {

std::string Demangled(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop template arguments, then every enclosing namespace or class.
  if (const size_t angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  // Template arguments must be gone by now: "a::Box<b::Item>" is first cut to "a::Box", then to
  // "Box". Searching for the last "::" in the full name would leave "Item>".
  if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

}  // namespace

const std::string& TypeRegistry::SimpleName(const std::type_info& type) {
  static std::mutex mutex;
  // Nodes stay put, so the names can be handed out by reference.
  static std::unordered_map<std::type_index, std::string> names;
  std::lock_guard lock(mutex);
  const auto [it, added] = names.try_emplace(std::type_index(type));
  if (added) it->second = Demangled(type);
  return it->second;
}

void TypeRegistry::Register(const std::type_info& type, Type entry) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  r.names[std::type_index(type)] = entry.name;
  const std::string name = entry.name;
  // A repeated name is assigned into the existing node, so pointers already handed out see the new
  // entry.
  r.entries[name] = std::move(entry);
}

const TypeRegistry::Type* TypeRegistry::Find(std::string_view name) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  const auto it = r.entries.find(name);
  return it == r.entries.end() ? nullptr : &it->second;
}

const TypeRegistry::Type* TypeRegistry::Find(const std::type_info& type) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  const auto name = r.names.find(std::type_index(type));
  if (name == r.names.end()) return nullptr;
  const auto it = r.entries.find(name->second);
  return it == r.entries.end() ? nullptr : &it->second;
}

bool TypeRegistry::Has(std::string_view name) {
  return Find(name) != nullptr;
}

Component* TypeRegistry::Add(std::string_view name, GameObject& object) {
  const Type* type = Find(name);
  // Find has released the mutex by now, so the factory may use the registry itself without
  // deadlocking.
  return type == nullptr ? nullptr : type->add(object);
}

std::vector<std::string> TypeRegistry::Names() {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& [name, entry] : r.entries)
    names.push_back(name);
  return names;
}

}  // namespace engine
