/*
 * Adapts an opened bundle file to the source interface that Bundle reads from, and opens bundles
 * by path. The entry list is built once at construction, translating numeric stored types into
 * names, while the bytes are fetched on each Read. Both public load calls share one helper, which
 * checks that the name is free, opens the file and hands the source to Bundle::Open. Exceptions on
 * that way become a console error and null.
 */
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

// A number outside the table gives an empty name, so an entry of unknown type is still listed.
std::string StoredTypeName(uint32_t type) {
  for (const Kind& k : kKinds) {
    if (static_cast<uint32_t>(k.type) == type) return k.name;
  }
  return "";
}

// `type` is written only on success and keeps its old value when the name is unknown.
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
  // The parameter has been moved from, so the loop reads the member. Keeping the file's order
  // makes an index into entries_ valid for Read as well.
  for (const BundleFile::Entry& e : file_.Entries()) {
    entries_.push_back({e.name, StoredTypeName(e.type), ""});
  }
}

std::vector<uint8_t> FileBundleSource::Read(size_t index) const {
  // An index out of range throws std::out_of_range. The bytes are copied, so the result does not
  // depend on the file staying open.
  const std::span<const uint8_t> data = file_.Data(file_.Entries().at(index));
  return {data.begin(), data.end()};
}

namespace {

bool NameIsFree(const std::string& name) {
  if (Bundle::Find(name) == nullptr) return true;
  Console::LogError(
      "The bundle '" + name +
      "' can't be loaded because another bundle with the same name is already loaded");
  return false;
}

// Opens the bundle file at `path` under its file name; `quiet` makes a missing file no error
// (and is asked first, so that a search never hears of a name clash where no file is).
Bundle* OpenBundleFile(const std::string& path, bool quiet) {
  // Only the last path segment counts, so "a/ui.ov" and "b/ui.ov" share a name and cannot be open
  // together.
  const std::string name = std::filesystem::path(path).filename().string();
  if (!quiet && !NameIsFree(name)) return nullptr;
  try {
    const std::string file = PackageFilePath(path);
    std::optional<BundleFile> opened =
        quiet ? BundleFile::OpenIfPresent(file) : BundleFile::Open(file);
    if (!opened || (quiet && !NameIsFree(name))) return nullptr;
    return Bundle::Open(name, std::make_unique<FileBundleSource>(std::move(*opened)));
  } catch (const std::exception& e) {
    // This applies to the quiet form too: only absence goes unlogged, while a file that is there
    // but throws on opening is reported.
    Console::LogError(std::string("Unable to open the bundle file: ") + e.what());
    return nullptr;
  }
}

}  // namespace

Bundle* Bundle::LoadFromFile(const std::string& path) {
  return OpenBundleFile(path, false);
}

Bundle* Bundle::LoadFromFileIfPresent(const std::string& path) {
  return OpenBundleFile(path, true);
}

}  // namespace engine
