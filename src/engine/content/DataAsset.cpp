/*
 * Keeps one process-wide table from type name to factory, through which data assets are created by
 * name. Each access takes the table's mutex, while the factories themselves run outside it.
 */
#include "engine/content/DataAsset.h"

#include <map>
#include <mutex>

#include "engine/content/OVSpriteObj.h"

namespace engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, DataAssetTypes::Factory, std::less<>> factories;
  Registry() {
    // The engine's own data asset types are always known.
    factories["OVSpriteObj"] = [] { return Asset::Create<OVSpriteObj>(); };
  }
};

// The table is built on first use, so registrations made during static initialisation work in
// whatever order the files are initialised.
Registry& Instance() {
  static Registry registry;
  return registry;
}

}  // namespace

void DataAssetTypes::RegisterFactory(const std::string& name, Factory factory) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  // Registering a known name again replaces its factory.
  r.factories[name] = std::move(factory);
}

bool DataAssetTypes::Has(std::string_view name) {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  return r.factories.find(name) != r.factories.end();
}

DataAsset* DataAssetTypes::Create(std::string_view name) {
  Factory factory;
  {
    Registry& r = Instance();
    std::lock_guard lock(r.mutex);
    const auto it = r.factories.find(name);
    if (it == r.factories.end()) return nullptr;
    // The factory is copied out and called after the lock ends. The mutex is not recursive, so a
    // factory that used this registry under the lock would deadlock.
    factory = it->second;
  }
  return factory();
}

std::vector<std::string> DataAssetTypes::Names() {
  Registry& r = Instance();
  std::lock_guard lock(r.mutex);
  std::vector<std::string> names;
  for (const auto& [name, factory] : r.factories)
    names.push_back(name);
  return names;
}

}  // namespace engine
