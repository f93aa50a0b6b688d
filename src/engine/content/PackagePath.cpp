#include "engine/content/PackagePath.h"

#include "engine/player/Application.h"
#include "engine/player/Player.h"

namespace engine {

std::string PackageFilePath(const std::string& path) {
  if (Player::Current() == nullptr) return path;
  const std::string& data = Application::DataPath();
  if (data.empty()) return path;
  const std::string prefix = data + "!assets";
  if (!path.starts_with(prefix)) return path;
  // "<data>!assetsX" is some other file; only the folder itself or a path inside it maps.
  if (path.size() > prefix.size() && path[prefix.size()] != '/') return path;
  return Application::StreamingAssetsPath() + path.substr(prefix.size());
}

}  // namespace engine
