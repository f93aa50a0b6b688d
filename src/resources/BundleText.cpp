#include "resources/BundleText.h"

#include <stdexcept>

namespace Orvo {

std::optional<std::vector<uint8_t>> BundleText::Read(const std::string& bundlePath,
                                                     const std::string& assetName) {
  throw std::runtime_error("cannot read the text asset " + assetName + " from " + bundlePath +
                           ": this build has no bundle reader");
}

}  // namespace Orvo
