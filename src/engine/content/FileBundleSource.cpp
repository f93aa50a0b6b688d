#include "engine/content/FileBundleSource.h"

#include <filesystem>

#include "engine/assets/BundleError.h"
#include "engine/console/Console.h"
#include "engine/content/Bundle.h"
#include "engine/content/PackagePath.h"

namespace engine {
namespace {

struct Kind {
  AssetType type;
  const char* name;
};
constexpr Kind kKinds[] = {
    {AssetType::Text, "TextAsset"},
    {AssetType::Texture2D, "Texture2D"},
    {AssetType::AudioClip, "AudioClip"},
    {AssetType::Material, "Material"},
    {AssetType::Shader, "Shader"},
    {AssetType::DataAsset, "DataAsset"},
    {AssetType::Template, "Template"},
    {AssetType::Scene, "Scene"},
    {AssetType::AssetBundleManifest, "AssetBundleManifest"},
    {AssetType::Sprite, "Sprite"},
};

}  // namespace

std::string StoredTypeName(uint32_t type) {
  for (const Kind& k : kKinds) {
    if (static_cast<uint32_t>(k.type) == type) return k.name;
  }
  return "";
}

bool StoredTypeOf(std::string_view name, AssetType& type) {
  for (const Kind& k : kKinds) {
    if (name == k.name) {
      type = k.type;
      return true;
    }
  }
  return false;
}

FileBundleSource::FileBundleSource(BundleFile file) : file_(std::move(file)) {
  for (const BundleFile::Entry& e : file_.Entries()) {
    entries_.push_back({e.name, StoredTypeName(e.type), ""});
  }
}

std::vector<uint8_t> FileBundleSource::Read(size_t index) const {
  const std::span<const uint8_t> data = file_.Data(file_.Entries().at(index));
  return {data.begin(), data.end()};
}

Bundle* Bundle::LoadFromFile(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (Find(name) != nullptr) {
    Console::LogError(
        "The bundle '" + name +
        "' can't be loaded because another bundle with the same name is already loaded");
    return nullptr;
  }
  try {
    return Open(name, std::make_unique<FileBundleSource>(BundleFile::Open(PackageFilePath(path))));
  } catch (const std::exception& e) {
    Console::LogError(std::string("Unable to open the bundle file: ") + e.what());
    return nullptr;
  }
}

}  // namespace engine
