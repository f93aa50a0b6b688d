/*
 * Finds the bytes of scripts and descriptors by trying search patterns in order until one yields
 * data. The loaders turn a name into the part that fills the pattern's "?" and pass it to one of
 * two helpers, chosen by ConfigManager::IsUseAssetBundle. The bundle helper needs two names, one
 * for the file and one for the asset inside it; the loose-file helper needs only the path.
 */
#include "resources/ResourceManager.h"

#include <algorithm>
#include <stdexcept>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"
#include "engine/player/Application.h"
#include "platform/FileUtil.h"
#include "resources/AssetBundleManager.h"
#include "resources/BundleNames.h"
#include "resources/BundleText.h"

namespace Orvo {
namespace {

// Asset-bundle mode: the first search entry that yields a bundle with the text asset.
std::optional<std::vector<uint8_t>> FromBundles(const std::vector<std::string>& patterns,
                                                const std::string& bundlePart,
                                                const std::string& assetName,
                                                std::vector<std::string>* tried) {
  const bool android = engine::Application::Platform() == engine::RuntimePlatform::Android;
  for (const std::string& pattern : patterns) {
    const std::string full = BundleNames::Fill(pattern, bundlePart);
    // Noted before the checks, so the list also holds the entries that are skipped.
    if (tried) tried->push_back(full);
    if (!ResourceManager::IsLoadFromThisPath(full)) continue;
    // Off the device the package is a folder, whose files can be tested before opening; on the
    // device a bundle that does not open means "not here".
    if (!android && !FileUtil::IsExist(full)) continue;
    // A file that does not open as a bundle gives nothing and the loop goes on. One that opens
    // without the asset throws, which ends the search before later entries are tried.
    if (auto bytes = BundleText::Read(full, assetName, android)) return bytes;
  }
  return std::nullopt;
}

// Loose-file mode: the first search entry whose file exists.
std::optional<std::vector<uint8_t>> FromFiles(const std::vector<std::string>& patterns,
                                              const std::string& name,
                                              std::vector<std::string>* tried) {
  for (const std::string& pattern : patterns) {
    const std::string full = BundleNames::Fill(pattern, name);
    if (tried) tried->push_back(full);
    // The first file that exists ends the search, whatever reading it returns.
    if (FileUtil::IsExist(full)) return FileUtil::SafeReadAllBytes(full);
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
  // Must be taken before the bundle conversion, which removes slashes and case. "Game.ui.Login"
  // becomes "Game/ui/Login", the asset name is "Login", and the file part then becomes
  // "game_ui_login".
  const std::string assetName = slash == std::string::npos ? filepath : filepath.substr(slash + 1);
  const std::vector<std::string>& patterns = ConfigManager::Instance()->LuaSearchPaths();
  if (ConfigManager::IsUseAssetBundle) {
    filepath = AssetBundleManager::Instance()->luaPath2OVPath(filepath);
    return FromBundles(patterns, filepath, assetName, tried);
  }
  return FromFiles(patterns, filepath, tried);
}

std::optional<std::vector<uint8_t>> ResourceManager::LoadProtoBuf(const std::string& pbName) {
  const std::vector<std::string>& patterns = ConfigManager::Instance()->PbSearchPaths();
  if (ConfigManager::IsUseAssetBundle) {
    // The file part is lower-cased, but the asset inside is looked up by the name as given, case
    // kept.
    return FromBundles(patterns, AssetBundleManager::Instance()->pbPath2OVPath(pbName), pbName,
                       nullptr);
  }
  return FromFiles(patterns, pbName, nullptr);
}

bool ResourceManager::IsLoadFromThisPath(const std::string& fullpath) {
  const std::string root = ConfigManager::WriteablePathRoot();
  // rfind from position 0 can only match at the start, so this is a prefix test. An empty root
  // would match every path and put package paths to the existence test too, hence the check before
  // it.
  if (!root.empty() && fullpath.rfind(root, 0) == 0) return FileUtil::IsExist(fullpath);
  return true;
}

}  // namespace Orvo
