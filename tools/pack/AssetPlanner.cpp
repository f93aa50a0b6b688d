/*
 * Turns a game's Assets folder into a list of planned bundles without writing anything. Plan reads
 * the files into a map keyed by project path, adds generated sprite wrappers, then has Check
 * validate each entry and fill in its references. CheckReferences and CheckCycles run only once
 * the map is complete, since both look up paths in it. What passes becomes PlannedBundle entries
 * whose dependencies are bundle names, and ManifestBundle gathers those dependencies into one more
 * bundle.
 */
#include "pack/AssetPlanner.h"

#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include <rapidjson/document.h>

#include "core/ConfigManager.h"
#include "engine/content/AssetDecoders.h"
#include "engine/content/BundleManifest.h"
#include "engine/content/FileBundleSource.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/SceneFile.h"
#include "platform/FileIO.h"
#include "resources/BundleNames.h"

namespace orvo::pack {
namespace {

namespace fs = std::filesystem;
using engine::AssetType;
using engine::FieldRef;
using Orvo::BundleNames;

// Both prefixes end in a slash; WrapperPath relies on that when it swaps one for the other.
constexpr std::string_view kSpriteSource = "Assets/OVAssets/";
constexpr std::string_view kSpriteWrappers = "Assets/OVBuilder/";

// One asset the plan holds, before it becomes a bundle.
struct Planned {
  // Also the asset's key in the map: it starts with Assets/ and uses forward slashes, so
  // references can be looked up as they are written.
  std::string projectPath;
  // Empty for a generated sprite wrapper, which has no file on disk.
  fs::path source;
  AssetType type;
  // The whole file, read once, so that the bytes that were checked are the bytes that get packed.
  std::string content;
  // Empty until Check has run.
  std::vector<FieldRef> refs;
};

std::string Read(const fs::path& source) {
  try {
    return Orvo::FileIO::ReadAll(source.string());
  } catch (const std::system_error& e) {
    // RunPackCommand catches PackError, so a failed read has to leave here as one.
    throw PackError("cannot read the source " + source.string() + ": " + e.code().message());
  }
}

bool Skipped(const std::string& relative) {
  // Packer plans scripts and descriptors itself, and StreamingAssets holds the build's own output,
  // which would otherwise be packed again. The trailing slashes matter: Assets/LuaExtra/a.png is
  // not skipped.
  for (const char* folder : {"Assets/Lua/", "Assets/Protobuf/", "Assets/StreamingAssets/"}) {
    if (relative.starts_with(folder)) return true;
  }
  return false;
}

// Swaps the folder and the extension but keeps the dot. For Assets/OVAssets/UI/gold.png (27
// characters) the middle part is 27 - 16 - 3 = 8 characters, "UI/gold.", which gives
// Assets/OVBuilder/UI/gold.asset. The path must have passed IsSpriteImage, or the subtraction
// could wrap round.
std::string WrapperPath(std::string_view imagePath) {
  return std::string(kSpriteWrappers) +
         std::string(
             imagePath.substr(kSpriteSource.size(), imagePath.size() - kSpriteSource.size() - 3)) +
         "asset";
}

bool IsSpriteImage(const std::string& path) {
  if (!path.starts_with(kSpriteSource)) return false;
  const size_t dot = path.rfind('.');
  // The difference includes the dot: gold.png gives 8 - 4 = 4, while photo.jpeg gives 10 - 5 = 5
  // and gets no wrapper. WrapperPath cuts exactly three characters, so other lengths must stay
  // out.
  return dot != std::string::npos && path.size() - dot == 4;  // a three-letter extension
}

std::string Wrapper(const std::string& imagePath) {
  // The "$asset" entry is the wrapper's reference to its image; Check collects it as it would from
  // an authored file, which makes the wrapper's bundle depend on the image's.
  return R"({"type": "OVSpriteObj", "fields": {"sprite": {"$asset": ")" + imagePath +
         R"(", "type": "Sprite"}}})"
         "\n";
}

// Every component type a file may name is registered by the engine and the framework (scripts
// cannot add one), so an unknown name is a mistake that would only show on a device.
void CheckComponentTypes(const std::vector<engine::ObjectDescription>& objects,
                         const std::string& where, const std::string& prefix = "") {
  for (const engine::ObjectDescription& object : objects) {
    // The path grows with the depth, so an error names Root/Panel/Button and not just Button.
    const std::string path = prefix.empty() ? object.name : prefix + "/" + object.name;
    for (const engine::ComponentDescription& c : object.components) {
      // The registry has to be filled before planning starts; RunPackCommand does that first.
      if (!engine::TypeRegistry::Has(c.type)) {
        throw PackError(where + ": object '" + path + "': unknown component type '" + c.type + "'");
      }
    }
    CheckComponentTypes(object.children, where, path);
  }
}

// Checks the asset's content and collects its references; throws PackError naming the file.
std::vector<FieldRef> Check(const Planned& a) {
  const std::string& where = a.projectPath;
  try {
    switch (a.type) {
      case AssetType::Template: {
        engine::ObjectDescription root = engine::SceneFile::ParseTemplate(a.content, where);
        CheckComponentTypes({root}, where);
        return engine::SceneFile::AssetRefs({root});
      }
      case AssetType::Scene: {
        const auto roots = engine::SceneFile::Parse(a.content, "", where).roots;
        CheckComponentTypes(roots, where);
        return engine::SceneFile::AssetRefs(roots);
      }
      case AssetType::DataAsset: {
        rapidjson::Document doc;
        doc.Parse(a.content.data(), a.content.size());
        // The order of the tests matters: rapidjson's operator[] asserts on a missing member, so
        // IsObject and HasMember must come first.
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("type") ||
            !doc["type"].IsString()) {
          throw PackError(where + ": a data asset is a JSON object with a string \"type\"");
        }
        std::vector<FieldRef> refs = engine::SceneFile::FieldRefs(a.content, where);
        // Fields are named as the data asset's type knows them.
        for (FieldRef& ref : refs) {
          // Seven is the length of "fields.", so fields.sprite becomes sprite.
          if (ref.field.starts_with("fields.")) ref.field.erase(0, 7);
        }
        return refs;
      }
      case AssetType::Material:
      case AssetType::Sprite:
        return engine::SceneFile::FieldRefs(a.content, where);
      case AssetType::Shader: {
        rapidjson::Document doc;
        doc.Parse(a.content.data(), a.content.size());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("name") ||
            !doc["name"].IsString()) {
          throw PackError(where + ": a shader is a JSON object with a string \"name\"");
        }
        return {};
      }
      case AssetType::Texture2D: {
        int w = 0, h = 0, channels = 0;
        const auto* bytes = reinterpret_cast<const stbi_uc*>(a.content.data());
        // stb_image takes the length as an int, so the size is tested before the cast.
        // stbi_info_from_memory reads the header only; no pixels are decoded here.
        if (a.content.size() > INT32_MAX ||
            stbi_info_from_memory(bytes, static_cast<int>(a.content.size()), &w, &h, &channels) ==
                0) {
          throw PackError(where + ": not a readable image");
        }
        return {};
      }
      case AssetType::AudioClip:
        // Only the four-byte container tag is compared; the audio data itself is not decoded.
        if (a.content.size() < 4 ||
            (a.content.compare(0, 4, "RIFF") != 0 && a.content.compare(0, 4, "OggS") != 0)) {
          throw PackError(where + ": not a WAVE or Ogg Vorbis file");
        }
        return {};
      default:
        // Other kinds, such as text, are packed as they are and refer to nothing.
        return {};
    }
  } catch (const engine::SceneFileError& e) {
    throw PackError(e.what());
  }
}

std::string FieldPlace(const Planned& a, const FieldRef& ref) {
  return a.projectPath + ": field '" + ref.field + "'";
}

// Refuses references to assets the plan does not hold, naming the file, field and path.
void CheckReferences(const std::map<std::string, Planned>& assets) {
  const auto exists = [&assets](const FieldRef& ref) { return assets.contains(ref.path); };
  // Runs after the wrappers have joined the map, so a reference to a generated one is found.
  // Templates and scenes are parsed a second time because Planned keeps their text and references,
  // not the object tree that CheckAssetPaths takes.
  for (const auto& [path, a] : assets) {
    try {
      if (a.type == AssetType::Template) {
        engine::SceneFile::CheckAssetPaths({engine::SceneFile::ParseTemplate(a.content, path)},
                                           exists, path);
      } else if (a.type == AssetType::Scene) {
        engine::SceneFile::CheckAssetPaths(engine::SceneFile::Parse(a.content, "", path).roots,
                                           exists, path);
      }
    } catch (const engine::SceneFileError& e) {
      throw PackError(e.what());
    }
    for (const FieldRef& ref : a.refs) {
      if (!exists(ref)) throw PackError(FieldPlace(a, ref) + ": no asset at '" + ref.path + "'");
    }
  }
}

// Refuses cycles of references (the runtime refuses to load them).
void CheckCycles(const std::map<std::string, Planned>& assets) {
  std::map<std::string, int> state;  // 1 visiting, 2 done
  std::vector<std::string> chain;
  // A depth-first walk in which chain holds the assets from the starting point to the current one.
  // Meeting an asset in state 1 means the walk has come back to one that is still open. An asset
  // in state 2 returns at once, so its references are followed only once, however many others
  // share it.
  const std::function<void(const std::string&)> visit = [&](const std::string& path) {
    // A new key starts at 0, not yet visited. References into a std::map survive later insertions,
    // so s stays valid.
    int& s = state[path];
    if (s == 2) return;
    if (s == 1) {
      std::string text;
      // The chain may begin with assets outside the cycle. With X, A, B in the chain and a
      // reference back to A, the text is "A -> B -> A", without X.
      const auto from = std::find(chain.begin(), chain.end(), path);
      for (auto it = from; it != chain.end(); ++it)
        text += *it + " -> ";
      throw PackError("reference cycle: " + text + path);
    }
    s = 1;
    chain.push_back(path);
    for (const FieldRef& ref : assets.at(path).refs) {
      if (assets.contains(ref.path)) visit(ref.path);
    }
    chain.pop_back();
    state[path] = 2;
  };
  for (const auto& [path, a] : assets)
    visit(path);
}

}  // namespace

AssetPlanner::AssetPlanner(fs::path game) : game_(std::move(game)) {}

std::vector<PlannedBundle> AssetPlanner::Plan() const {
  std::map<std::string, Planned> assets;
  const fs::path root = game_ / "Assets";
  std::error_code ec;
  // A missing folder means no assets, not an error; the error_code overload also keeps a failed
  // query from throwing.
  if (!fs::is_directory(root, ec)) return {};
  try {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string relative =
          "Assets/" + entry.path().lexically_relative(root).generic_string();
      if (Skipped(relative)) continue;
      AssetType type;
      // Files for which StoredTypeOf finds no type are left out before they are read.
      if (!engine::StoredTypeOf(engine::AssetDecoders::TypeForExtension(relative), type)) continue;
      assets[relative] = Planned{relative, entry.path(), type, Read(entry.path()), {}};
    }
  } catch (const fs::filesystem_error& e) {
    throw PackError("cannot list the assets in " + root.string() + ": " + e.code().message());
  }
  // Collected apart first, so that the map does not grow while it is being walked.
  std::vector<Planned> wrappers;
  for (const auto& [path, a] : assets) {
    if (a.type != AssetType::Texture2D || !IsSpriteImage(path)) continue;
    const std::string wrapper = WrapperPath(path);
    if (!assets.contains(wrapper))
      wrappers.push_back({wrapper, {}, AssetType::DataAsset, Wrapper(path), {}});
  }
  // The map copies the key before the entry is moved in, so projectPath is still whole when it is
  // read.
  for (Planned& w : wrappers)
    assets[w.projectPath] = std::move(w);
  // Comes after the wrappers are added, so that they are checked and get their references too.
  for (auto& [path, a] : assets)
    a.refs = Check(a);
  CheckReferences(assets);
  CheckCycles(assets);

  std::vector<PlannedBundle> plan;
  // The map is sorted by path, so the plan does not depend on the order in which the folder was
  // listed.
  for (const auto& [path, a] : assets) {
    PlannedBundle bundle;
    bundle.file = BundleNames::AssetBundle(path);
    // The extension stays: Assets/OVAssets/UI/Login.tpl gives "Login.tpl".
    bundle.assetName = path.substr(path.rfind('/') + 1);
    // A generated wrapper has no file, so its project path is shown in messages instead.
    bundle.source = a.source.empty() ? fs::path(path) : a.source;
    bundle.type = a.type;
    bundle.content = a.content;
    for (const FieldRef& ref : a.refs) {
      const std::string dep = BundleNames::AssetBundle(ref.path);
      // Bundle names are compared, so two fields that name the same asset give one dependency,
      // kept in order of first mention.
      if (dep != bundle.file && std::find(bundle.dependencies.begin(), bundle.dependencies.end(),
                                          dep) == bundle.dependencies.end()) {
        bundle.dependencies.push_back(dep);
      }
    }
    plan.push_back(std::move(bundle));
  }
  return plan;
}

PlannedBundle ManifestBundle(const std::vector<PlannedBundle>& bundles) {
  // Packer::Plan calls this before the manifest joins the plan, so the manifest has no entry for
  // itself.
  std::map<std::string, std::vector<std::string>, std::less<>> direct;
  for (const PlannedBundle& b : bundles)
    direct[b.file] = b.dependencies;
  PlannedBundle manifest;
  manifest.file = Orvo::ConfigManager::PlatformPath();
  manifest.assetName = "AssetBundleManifest";
  // Text for messages, not a path to open: content is set below, so Packer::Run does not read the
  // source.
  manifest.source = "the manifest";
  manifest.type = AssetType::AssetBundleManifest;
  manifest.content = engine::BundleManifest(std::move(direct)).Write();
  return manifest;
}

}  // namespace orvo::pack
