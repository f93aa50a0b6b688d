#include "engine/object/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "engine/object/GameObject.h"

namespace engine {
namespace {

struct Entry {
  std::function<Component*(GameObject&)> add;
  TypeRegistry::FieldLoader loader;
  TypeRegistry::FieldsReader reader;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, Entry, std::less<>> entries;
};

Registry& Instance() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string TypeRegistry::SimpleName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  // Drop template arguments, then every enclosing namespace or class.
  if (const size_t angle = name.find('<'); angle != std::string::npos) name.erase(angle);
  if (const size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

void TypeRegistry::RegisterFactory(const std::string& name,
                                   std::function<Component*(GameObject&)> add, FieldLoader loader) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  r.entries[name] = Entry{std::move(add), std::move(loader), {}};
}

void TypeRegistry::SetReader(const std::string& name, FieldsReader reader) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  r.entries[name].reader = std::move(reader);
}

const TypeRegistry::FieldsReader* TypeRegistry::Reader(std::string_view name) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  const auto it = r.entries.find(name);
  if (it == r.entries.end() || !it->second.reader) return nullptr;
  return &it->second.reader;
}

bool TypeRegistry::Has(std::string_view name) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  return r.entries.find(name) != r.entries.end();
}

Component* TypeRegistry::Add(std::string_view name, GameObject& object) {
  std::function<Component*(GameObject&)> add;
  {
    Registry& r = Instance();
    std::lock_guard lock(r.mutex);
    const auto it = r.entries.find(name);
    if (it == r.entries.end()) return nullptr;
    add = it->second.add;
  }
  return add(object);
}

const TypeRegistry::FieldLoader* TypeRegistry::Loader(std::string_view name) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  const auto it = r.entries.find(name);
  if (it == r.entries.end() || !it->second.loader) return nullptr;
  return &it->second.loader;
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
