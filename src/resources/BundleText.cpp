#include "resources/BundleText.h"

#include <stdexcept>

#include "engine/assets/BundleError.h"
#include "engine/assets/BundleFile.h"
#include "engine/console/Console.h"

namespace Orvo {

std::optional<std::vector<uint8_t>> BundleText::Read(const std::string& bundlePath,
                                                     const std::string& assetName) {
  std::optional<engine::BundleFile> file;
  try {
    file.emplace(engine::BundleFile::Open(bundlePath));
  } catch (const engine::BundleError& e) {
    // As the engine reports a bundle it cannot open; the caller goes on with the next entry.
    engine::Console::LogError(e.what());
    return std::nullopt;
  }
  const std::string text = file->Text(assetName);  // throws when there is no such text asset
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace Orvo
