/*
 * Reads a bundle into memory and hands it out only when its whole structure has passed the checks.
 * Open and OpenIfPresent both go through Read, which loads the bytes and then, like FromBytes,
 * runs Validate; the constructor itself checks nothing. Validate turns the index into entries_
 * after proving that each range lies inside bytes_. Data and Text rely on that proof and do not
 * check ranges again.
 */
#include "engine/assets/BundleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "engine/assets/BundleError.h"
#include "engine/assets/Crc32.h"

namespace engine {
namespace {

// Builds the value from the last byte down, so the bytes 34 12 (hex) give 0x1234 whatever the
// host's byte order or the pointer's alignment. At most 8 bytes fit the result.
uint64_t ReadLe(const uint8_t* p, size_t bytes) {
  uint64_t value = 0;
  for (size_t i = bytes; i-- > 0;)
    value = (value << 8) | p[i];
  return value;
}

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    // A failed open leaves a negative value here, which owns nothing to close.
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset`; false at a premature end.
bool ReadAt(int fd, uint8_t* out, size_t size, off_t offset, const std::string& path) {
  size_t done = 0;
  while (done < size) {
    // pread may deliver less than asked, so each pass continues after the bytes already done. It
    // does not move the file position, so reading the header first does not disturb the later read
    // from 0.
    const ssize_t n = ::pread(fd, out + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw BundleError(path, std::string("cannot read: ") + std::strerror(errno));
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Checks what the header alone can tell: the file is a bundle of this version and its size is
// the one the header records.
uint16_t CheckHeader(const uint8_t* header, uint64_t actualSize, const std::string& name) {
  // The caller must supply at least kHeaderSize bytes; Read and Validate both test the size before
  // they get here.
  if (std::memcmp(header, bundle::kMagic, sizeof bundle::kMagic) != 0) {
    throw BundleError(name, "not a bundle file (no bundle signature)");
  }
  const auto version = static_cast<uint16_t>(ReadLe(header + bundle::kVersionOffset, 2));
  if (version != bundle::kVersion) {
    throw BundleError(name, "format version " + std::to_string(version) +
                                " is not supported (this build reads version " +
                                std::to_string(bundle::kVersion) + ")");
  }
  if (ReadLe(header + bundle::kFlagsOffset, 2) != 0 ||
      ReadLe(header + bundle::kReservedOffset, 4) != 0) {
    throw BundleError(name, "damaged header (reserved fields are set)");
  }
  const uint64_t recorded = ReadLe(header + bundle::kFileSizeOffset, 8);
  if (recorded != actualSize) {
    throw BundleError(name, "damaged: the header records " + std::to_string(recorded) +
                                " bytes but the file has " + std::to_string(actualSize) +
                                " (truncated or extended)");
  }
  return version;
}

}  // namespace

BundleFile::BundleFile(std::vector<uint8_t> bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {}

BundleFile BundleFile::Open(const std::string& path) {
  // Without absentIsNone, Read either returns a file or throws, so the optional is never empty
  // here.
  return *Read(path, false);
}

std::optional<BundleFile> BundleFile::OpenIfPresent(const std::string& path) {
  return Read(path, true);
}

std::optional<BundleFile> BundleFile::Read(const std::string& path, bool absentIsNone) {
  const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) {
    // ENOTDIR means that a part of the path before the last is not a directory, so nothing can be
    // there either. Other failures, such as a denied permission, throw even for OpenIfPresent.
    if (absentIsNone && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
    throw BundleError(path, std::string("cannot open: ") + std::strerror(errno));
  }
  struct stat st {};
  // open succeeds on a directory when only reading is asked for, so the kind of file has to be
  // tested separately.
  if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (absentIsNone) return std::nullopt;
    throw BundleError(path, "not a regular file");
  }
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size < bundle::kHeaderSize) {
    throw BundleError(path, "too short to be a bundle (" + std::to_string(size) + " bytes)");
  }
  // A large file is read only once its header vouches for the size it really has, so that a
  // big file of another kind costs no allocation of its size; a small one is read at once.
  if (size > kReadWholeUpTo) {
    uint8_t header[bundle::kHeaderSize];
    if (!ReadAt(fd.Get(), header, sizeof header, 0, path)) {
      throw BundleError(path, "the file ended while it was read");
    }
    // Validate repeats this on the bytes finally loaded, since the file can change between the two
    // reads.
    CheckHeader(header, size, path);
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // The size comes from fstat, so a file that shrinks in the meantime shows up here as a premature
  // end.
  if (!ReadAt(fd.Get(), bytes.data(), bytes.size(), 0, path)) {
    throw BundleError(path, "the file ended while it was read");
  }
  BundleFile file(std::move(bytes), path);
  file.Validate();
  return file;
}

BundleFile BundleFile::FromBytes(std::vector<uint8_t> bytes, std::string name) {
  BundleFile file(std::move(bytes), std::move(name));
  file.Validate();
  return file;
}

void BundleFile::Validate() {
  const uint64_t size = bytes_.size();
  if (size < bundle::kHeaderSize) {
    throw BundleError(name_, "too short to be a bundle (" + std::to_string(size) + " bytes)");
  }
  const uint8_t* base = bytes_.data();
  version_ = CheckHeader(base, size, name_);
  const uint64_t count = ReadLe(base + bundle::kCountOffset, 4);
  // Comparing with the number of entries that fit bounds the count before it is multiplied: 100
  // bytes after the header hold at most 3 entries of 32 bytes. Once this passes, indexEnd cannot
  // exceed the file size.
  if (count > (size - bundle::kHeaderSize) / bundle::kEntrySize) {
    throw BundleError(name_, "damaged: " + std::to_string(count) +
                                 " assets do not fit in a file of " + std::to_string(size) +
                                 " bytes");
  }
  const uint64_t indexEnd = bundle::kHeaderSize + count * bundle::kEntrySize;
  // A range lies inside the file after the index; written so that no sum can overflow.
  const auto inside = [&](uint64_t offset, uint64_t length) {
    // The order matters: size - offset would wrap round if offset were larger than size. In a file
    // of 100 bytes, offset 90 with length 20 fails because only 10 bytes remain. A length of 0
    // passes, so an asset may be empty.
    return offset >= indexEnd && offset <= size && length <= size - offset;
  };

  // Entries grow as they pass their checks; nothing is reserved from the recorded count.
  std::vector<Entry> entries;
  // The views point into bytes_, which must not change while this set is in use.
  std::unordered_set<std::string_view> names;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* e = base + bundle::kHeaderSize + i * bundle::kEntrySize;
    // An entry holds the type and name size in 4 bytes each, then the name offset, data offset and
    // data size in 8 bytes each. A type other than 0 is accepted even if it matches no AssetType.
    const auto type = static_cast<uint32_t>(ReadLe(e, 4));
    const uint64_t nameSize = ReadLe(e + 4, 4);
    const uint64_t nameOffset = ReadLe(e + 8, 8);
    const uint64_t dataOffset = ReadLe(e + 16, 8);
    const uint64_t dataSize = ReadLe(e + 24, 8);
    const std::string which = "asset " + std::to_string(i);
    if (type == 0) throw BundleError(name_, "damaged: " + which + " has no type");
    if (nameSize == 0 || nameSize > bundle::kMaxNameSize || !inside(nameOffset, nameSize)) {
      throw BundleError(name_, "damaged: the name of " + which + " lies outside the file");
    }
    if (!inside(dataOffset, dataSize)) {
      throw BundleError(name_, "damaged: the data of " + which + " lies outside the file");
    }
    const std::string_view name(reinterpret_cast<const char*>(base + nameOffset), nameSize);
    if (name.find('\0') != std::string_view::npos) {
      throw BundleError(name_, "damaged: the name of " + which + " holds a NUL byte");
    }
    if (!names.insert(name).second) {
      throw BundleError(name_, "damaged: two assets are named \"" + std::string(name) + "\"");
    }
    entries.push_back({std::string(name), type, dataOffset, dataSize});
  }
  const uint32_t recorded = static_cast<uint32_t>(ReadLe(base + bundle::kChecksumOffset, 4));
  // Covers everything after the header; the header's own fields were compared one by one above.
  const uint32_t actual = Crc32::Of(std::span(bytes_).subspan(bundle::kHeaderSize));
  if (recorded != actual) throw BundleError(name_, "damaged: the checksum does not match");
  // Assigned last, so entries_ stays empty unless every check has passed.
  entries_ = std::move(entries);
}

const BundleFile::Entry* BundleFile::Find(std::string_view assetName) const {
  // Validate refuses duplicate names, so the first match is the only one. The returned pointer
  // leads into entries_ and must not outlive it.
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const Entry& e) { return e.name == assetName; });
  return it == entries_.end() ? nullptr : &*it;
}

std::span<const uint8_t> BundleFile::Data(const Entry& entry) const {
  // The entry must come from this same file, as its range was checked against these bytes only.
  // The span is a view into bytes_, not a copy.
  return std::span(bytes_).subspan(static_cast<size_t>(entry.offset),
                                   static_cast<size_t>(entry.size));
}

std::string BundleFile::Text(std::string_view assetName) const {
  const Entry* entry = Find(assetName);
  // An asset of that name but of another type gives the same error as a missing one.
  if (entry == nullptr || entry->type != static_cast<uint32_t>(AssetType::Text)) {
    throw BundleError(name_, "holds no text asset named \"" + std::string(assetName) + "\"");
  }
  const std::span<const uint8_t> data = Data(*entry);
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

}  // namespace engine
