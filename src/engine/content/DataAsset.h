#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/FieldReader.h"

namespace engine {

// Base of authored data assets: a registered type whose fields are read from a data asset file
// {"type": "OVSpriteObj", "fields": {...}}.
class DataAsset : public Asset {
 public:
  std::string TypeName() const override = 0;
  // Reads the authored fields; throws AssetError for a field of the wrong kind.
  virtual void Load(const FieldReader& fields) = 0;
};

// Data asset types known by name. Components that need their own data assets register them here.
class DataAssetTypes {
 public:
  using Factory = std::function<DataAsset*()>;

  template <class T>
  static void Register(const std::string& name) {
    RegisterFactory(name, [] { return Asset::Create<T>(); });
  }
  static void RegisterFactory(const std::string& name, Factory factory);
  static bool Has(std::string_view name);
  // A new, empty data asset of the named type; null when the name is unknown.
  static DataAsset* Create(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace engine
