#pragma once
#include <cstdint>
#include <string>

namespace Orvo {

// One entry of a zip archive as the entry hooks see it. Sizes and the offset (of the entry's
// local header in the archive; -1 when it is not known) are in bytes.
struct OVZipEntry {
  std::string name;
  int64_t size = 0;
  int64_t offset = -1;
  int64_t compressedSize = 0;
  bool isDirectory = false;
};

// Hooks called while an archive is packed: before each file is added (return false to leave it
// out), after the archive is written for each entry it holds (with its final sizes and offset),
// and once at the end with the overall result.
class OVZipHooks {
 public:
  virtual ~OVZipHooks() = default;
  virtual bool OnPreZip(const OVZipEntry& /*entry*/) { return true; }
  virtual void OnPostZip(const OVZipEntry& /*entry*/) {}
  virtual void OnFinished(bool /*result*/) {}
};

// Hooks called while an archive is extracted: before each entry (return false to skip it), after
// it is written, and once at the end with the overall result.
class OVUnzipHooks {
 public:
  virtual ~OVUnzipHooks() = default;
  virtual bool OnPreUnzip(const OVZipEntry& /*entry*/) { return true; }
  virtual void OnPostUnzip(const OVZipEntry& /*entry*/) {}
  virtual void OnFinished(bool /*result*/) {}
};

}  // namespace Orvo
