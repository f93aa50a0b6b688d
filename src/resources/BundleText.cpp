#include "resources/BundleText.h"

#include <sys/stat.h>

#include "core/Logger.h"
#include "engine/assets/BundleError.h"
#include "engine/assets/BundleFile.h"
#include "engine/content/PackagePath.h"

namespace Orvo {

std::optional<std::vector<uint8_t>> BundleText::Read(const std::string& bundlePath,
                                                     const std::string& assetName,
                                                     bool missingIsAbsent) {
  const std::string file = engine::PackageFilePath(bundlePath);
  struct stat st {};
  if (!missingIsAbsent && ::stat(file.c_str(), &st) != 0) return std::nullopt;
  std::optional<engine::BundleFile> bundle;
  try {
    bundle.emplace(engine::BundleFile::Open(file));
  } catch (const engine::BundleError& e) {
    // On the device a package path that does not open simply is not there. Anywhere else the
    // file exists, so it is damaged (a broken download, say): it is skipped so that the next
    // search path can serve, and said so in the log.
    if (!missingIsAbsent) Logger::LogError(e.what());
    return std::nullopt;
  }
  const std::string text = bundle->Text(assetName);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace Orvo
