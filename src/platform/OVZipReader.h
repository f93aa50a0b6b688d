#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OVZipEntry.h"

struct zip;

namespace Orvo {

// A zip archive opened for reading, entry by entry, without holding its content in memory.
// Every failure is an OVZipError naming the archive (and the entry at fault). Not thread-safe;
// separate readers may be used on separate threads.
class OVZipReader {
 public:
  // Opens the archive file, checking its directory's consistency. Throws for a missing,
  // truncated or damaged archive.
  static OVZipReader Open(const std::string& path);
  // Reads an archive held in memory; `bytes` must outlive the reader.
  static OVZipReader FromBytes(std::span<const uint8_t> bytes, std::string label);

  OVZipReader(OVZipReader&&) noexcept;
  OVZipReader& operator=(OVZipReader&&) noexcept;
  ~OVZipReader();

  const std::string& Label() const { return label_; }
  size_t Count() const { return count_; }
  // The record of entry `index` (0-based, directory order). Throws when its name is unsafe to
  // extract (absolute, a drive, a ".." segment, empty) or the entry is a link.
  OVZipEntry Entry(size_t index) const;
  // Streams the entry's uncompressed bytes to `sink` in chunks of at most `chunk` bytes. Throws
  // when the data fails its checksum, is damaged, or is longer or shorter than the entry
  // declares; what the sink received by then is incomplete.
  void Read(size_t index, const std::function<void(std::span<const uint8_t>)>& sink,
            size_t chunk = 256 * 1024) const;

  // Throws OVZipError naming `name` unless it is a relative name that stays below the folder it
  // is extracted into.
  static void CheckEntryName(std::string_view name, std::string_view archive);

 private:
  struct Closer {
    void operator()(zip* archive) const;
  };
  OVZipReader(std::unique_ptr<zip, Closer> archive, std::string label,
              std::vector<int64_t> offsets);
  std::string Describe(size_t index) const;

  std::unique_ptr<zip, Closer> zip_;
  std::string label_;
  size_t count_ = 0;
  std::vector<int64_t> offsets_;  // local header offsets, or empty when unknown
};

// The local header offset of each entry, in directory order, read from the central directory
// of an archive of `size` bytes; `read(offset, length)` returns those bytes of the archive.
// Empty when the directory cannot be read this way (the archive reader reports the real fault).
std::vector<int64_t> ZipLocalHeaderOffsets(
    uint64_t size, const std::function<std::string(uint64_t, size_t)>& read);

}  // namespace Orvo
