#pragma once
#include <string>

#include "platform/OVZipEntry.h"

namespace Orvo {

// "Size{0} Offset{1} Name{2} CompressedSize{3}" for an entry, as the entry hooks log it.
std::string DescribeZipEntry(const OVZipEntry& entry);

// Packing hooks that only log to the engine console, and take every file.
class OVZipCallback : public OVZipHooks {
 public:
  bool OnPreZip(const OVZipEntry& entry) override;
  void OnPostZip(const OVZipEntry& entry) override;
  void OnFinished(bool result) override;
};

// Unpacking hooks that only log to the engine console (with the packing hooks' texts), and take
// every entry.
class OVUnzipCallback : public OVUnzipHooks {
 public:
  bool OnPreUnzip(const OVZipEntry& entry) override;
  void OnPostUnzip(const OVZipEntry& entry) override;
  void OnFinished(bool result) override;
};

}  // namespace Orvo
