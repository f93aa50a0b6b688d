#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/OVZipEntry.h"

namespace Orvo {

// How much room an extraction must leave. `freeSpace` answers the bytes available to us on the
// file system of a folder (default: the file system's own answer).
struct OVZipLimits {
  uint64_t reserveBytes = 16u << 20;
  std::function<uint64_t(const std::filesystem::path&)> freeSpace;
};

// Packs folders into zip archives (deflate) and unpacks archives into folders. Stateless; any
// thread. Errors are OVZipError (std::invalid_argument for a filter that does not compile) and
// reach the caller; the hooks then see OnFinished(false).
class OVZipUtil {
 public:
  // Extracts every entry whose name matches `fileFilter` (OVZipFilter; absent or empty: every
  // entry) below `targetDirectory`, creating folders as needed and replacing files that exist.
  // Each entry streams to a temporary file beside its target and is renamed into place, so a
  // failure leaves every file whole (those already extracted stay). Refused before anything
  // is written: names that are absolute or climb out with "..", link entries, and archives
  // whose declared content does not fit the free space (less the reserve). Refused as met: an
  // entry whose data is longer or shorter than declared or fails its checksum, and a folder on
  // the way that resolves outside the target through a link already there.
  static void ExtractZip(const std::string& zipFileName, const std::string& targetDirectory,
                         const std::optional<std::string>& fileFilter,
                         OVUnzipHooks* hooks = nullptr, const OVZipLimits& limits = {});
  // Writes a new archive `zipFileName` (replacing one that exists) of the regular files in
  // `sourceDirectory` matching `fileFilter`, by their paths relative to it in UTF-8, and with
  // `recurse` those of its subfolders too, empty folders included as folder entries. Links are
  // not followed. The archive itself is never packed into itself.
  static void CreateZip(const std::string& zipFileName, const std::string& sourceDirectory,
                        bool recurse, const std::optional<std::string>& fileFilter,
                        OVZipHooks* hooks = nullptr);
};

}  // namespace Orvo
