#include "resources/BundleText.h"

#include <sys/stat.h>
#include <cerrno>
#include <stdexcept>

#include "core/Logger.h"
#include "engine/assets/BundleError.h"
#include "engine/assets/BundleFile.h"

namespace Orvo {

std::optional<std::vector<uint8_t>> BundleText::Read(const std::string& bundlePath,
                                                     const std::string& assetName) {
  struct stat st {};
  if (::stat(bundlePath.c_str(), &st) != 0) return std::nullopt;
  std::optional<engine::BundleFile> bundle;
  try {
    bundle.emplace(engine::BundleFile::Open(bundlePath));
  } catch (const engine::BundleError& e) {
    // A damaged bundle (a broken download, say) is skipped so that the next search path can
    // serve, and said so in the log.
    Logger::LogError(e.what());
    return std::nullopt;
  }
  const std::string text = bundle->Text(assetName);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace Orvo
