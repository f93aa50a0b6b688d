#include "resources/ResourceManager.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"
#include "engine/player/Application.h"
#include "resources/BundleText.h"
#include "resources/ScriptFiles.h"

namespace Orvo {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The bundle-name parts of modules and descriptors (every "/" and backslash to "_", lower
// case; descriptors lower case only), converted once per name.
const std::string& LuaBundlePart(const std::string& luaPath) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(luaPath);
  if (it == cache.end()) {
    std::string part = luaPath;
    std::replace(part.begin(), part.end(), '/', '_');
    std::replace(part.begin(), part.end(), '\\', '_');
    it = cache.emplace(luaPath, Lower(std::move(part))).first;
  }
  return it->second;
}

const std::string& PbBundlePart(const std::string& pbPath) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(pbPath);
  if (it == cache.end()) it = cache.emplace(pbPath, Lower(pbPath)).first;
  return it->second;
}

std::string Fill(const std::string& pattern, const std::string& name) {
  std::string out = pattern;
  if (const size_t at = out.find('?'); at != std::string::npos) out.replace(at, 1, name);
  return out;
}

// Asset-bundle mode: the first search entry that yields a bundle with the text asset.
std::optional<std::vector<uint8_t>> FromBundles(const std::vector<std::string>& patterns,
                                                const std::string& bundlePart,
                                                const std::string& assetName,
                                                std::vector<std::string>* tried) {
  const bool android = engine::Application::Platform() == engine::RuntimePlatform::Android;
  for (const std::string& pattern : patterns) {
    const std::string full = Fill(pattern, bundlePart);
    if (tried) tried->push_back(full);
    if (!ResourceManager::IsLoadFromThisPath(full)) continue;
    // Off the device the package is a folder, whose files can be tested before opening.
    if (!android && !ScriptFiles::Exists(full)) continue;
    if (auto bytes = BundleText::Read(full, assetName)) return bytes;
  }
  return std::nullopt;
}

// Loose-file mode: the first search entry whose file exists.
std::optional<std::vector<uint8_t>> FromFiles(const std::vector<std::string>& patterns,
                                              const std::string& name,
                                              std::vector<std::string>* tried) {
  for (const std::string& pattern : patterns) {
    const std::string full = Fill(pattern, name);
    if (tried) tried->push_back(full);
    if (ScriptFiles::Exists(full)) return ScriptFiles::Read(full);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> ResourceManager::CustomLoader(std::string& filepath) {
  return FindScript(filepath, nullptr);
}

std::optional<std::vector<uint8_t>> ResourceManager::FindScript(std::string& filepath,
                                                                std::vector<std::string>* tried) {
  if (filepath.empty()) {
    Logger::LogError("Load lua script failed : filepath is empty! ");
    return std::nullopt;
  }
  std::replace(filepath.begin(), filepath.end(), '.', '/');
  const size_t slash = filepath.rfind('/');
  const std::string assetName = slash == std::string::npos ? filepath : filepath.substr(slash + 1);
  const std::vector<std::string>& patterns = ConfigManager::Instance()->LuaSearchPaths();
  if (ConfigManager::IsUseAssetBundle) {
    filepath = LuaBundlePart(filepath);
    return FromBundles(patterns, filepath, assetName, tried);
  }
  return FromFiles(patterns, filepath, tried);
}

std::optional<std::vector<uint8_t>> ResourceManager::LoadProtoBuf(const std::string& pbName) {
  const std::vector<std::string>& patterns = ConfigManager::Instance()->PbSearchPaths();
  if (ConfigManager::IsUseAssetBundle) {
    return FromBundles(patterns, PbBundlePart(pbName), pbName, nullptr);
  }
  return FromFiles(patterns, pbName, nullptr);
}

bool ResourceManager::IsLoadFromThisPath(const std::string& fullpath) {
  const std::string root = ConfigManager::WriteablePathRoot();
  if (!root.empty() && fullpath.rfind(root, 0) == 0) return ScriptFiles::Exists(fullpath);
  return true;
}

}  // namespace Orvo
