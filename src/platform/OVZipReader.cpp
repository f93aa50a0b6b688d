/*
 * Opens zip archives read-only through libzip, from a path or from memory, and serves checked
 * entries by index. A separate parse of the central directory finds the local header offsets; if
 * it fails or its count disagrees with the library's, entries report offset -1 and can still be
 * read. Read goes through Entry, so the name and link checks come before any content reaches the
 * sink.
 */
#include "platform/OVZipReader.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/OVZipError.h"

namespace Orvo {

namespace {

// Builds the value from the highest byte down, so bytes 50 4B with width 2 give 0x4B50. Nothing is
// checked here: the caller must make sure that at + width lies inside the bytes.
uint64_t ReadLE(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  // Copied before zip_error_fini, which releases the text the error object holds.
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The offset stored in a zip64 extended-information field, which holds, in this order, only
// those of the uncompressed size, compressed size and offset whose 32-bit fields are saturated.
int64_t Zip64Offset(std::string_view extra, bool sizeSaturated, bool compressedSaturated) {
  size_t at = 0;
  while (at + 4 <= extra.size()) {
    const uint64_t id = ReadLE(extra, at, 2);
    const size_t length = ReadLE(extra, at + 2, 2);
    // A field that claims to run past the extra data ends the search.
    if (at + 4 + length > extra.size()) return -1;
    if (id == 1) {
      // With both sizes saturated the offset follows 16 bytes of sizes, so the field must be at
      // least 24 bytes long.
      const size_t skip = (sizeSaturated ? 8 : 0) + (compressedSaturated ? 8 : 0);
      if (skip + 8 > length) return -1;
      return static_cast<int64_t>(ReadLE(extra, at + 4 + skip, 8));
    }
    at += 4 + length;
  }
  return -1;
}

}  // namespace

// Gives one offset per central directory record, in directory order, or an empty list when the
// structure does not hold together. The read callback may return fewer bytes than asked for, so
// each result's length is checked before it is parsed.
std::vector<int64_t> ZipLocalHeaderOffsets(
    uint64_t size, const std::function<std::string(uint64_t, size_t)>& read) {
  constexpr uint64_t kEndRecord = 22;
  constexpr uint64_t kMaxComment = 0xFFFF;
  constexpr uint64_t kMaxDirectory = 64u << 20;
  if (size < kEndRecord) return {};
  // The end record is 22 bytes plus a comment of at most 65535, so it must start within the last
  // 65557 bytes.
  const uint64_t tailSize = std::min<uint64_t>(size, kEndRecord + kMaxComment);
  const std::string tail = read(size - tailSize, tailSize);
  if (tail.size() != tailSize) return {};
  size_t end = std::string::npos;
  // Searches backwards, so the match nearest the end wins. The index starts one too high because
  // the test lowers it before use: a 22-byte tail tries position 0 only.
  for (size_t at = tail.size() - kEndRecord + 1; at-- > 0;) {
    if (ReadLE(tail, at, 4) == 0x06054b50) {
      end = at;
      break;
    }
  }
  if (end == std::string::npos) return {};
  uint64_t dirSize = ReadLE(tail, end + 12, 4);
  uint64_t dirOffset = ReadLE(tail, end + 16, 4);
  if (dirOffset == 0xFFFFFFFF || dirSize == 0xFFFFFFFF) {
    // The found position counts within the tail, so this converts it to a position in the archive.
    // The 20-byte zip64 locator sits directly before the end record.
    const uint64_t locatorAt = size - tailSize + end;
    if (locatorAt < 20) return {};
    const std::string locator = read(locatorAt - 20, 20);
    if (locator.size() != 20 || ReadLE(locator, 0, 4) != 0x07064b50) return {};
    const uint64_t recordAt = ReadLE(locator, 8, 8);
    // Compared by subtraction, because adding 56 to a huge recordAt could wrap around and pass.
    if (recordAt > size || size - recordAt < 56) return {};
    const std::string record = read(recordAt, 56);
    if (record.size() != 56 || ReadLE(record, 0, 4) != 0x06064b50) return {};
    dirSize = ReadLE(record, 40, 8);
    dirOffset = ReadLE(record, 48, 8);
  }
  // Caps the directory held in memory at 64 MiB. The subtraction is reached only when dirOffset is
  // within size, so it cannot wrap.
  if (dirSize > kMaxDirectory || dirOffset > size || size - dirOffset < dirSize) return {};
  const std::string dir = read(dirOffset, dirSize);
  if (dir.size() != dirSize) return {};
  std::vector<int64_t> offsets;
  size_t at = 0;
  while (at + 46 <= dir.size() && ReadLE(dir, at, 4) == 0x02014b50) {
    const uint64_t compressed = ReadLE(dir, at + 20, 4);
    const uint64_t uncompressed = ReadLE(dir, at + 24, 4);
    const size_t nameLength = ReadLE(dir, at + 28, 2);
    const size_t extraLength = ReadLE(dir, at + 30, 2);
    const size_t commentLength = ReadLE(dir, at + 32, 2);
    const size_t next = at + 46 + nameLength + extraLength + commentLength;
    if (next > dir.size()) return {};
    int64_t offset = static_cast<int64_t>(ReadLE(dir, at + 42, 4));
    if (offset == 0xFFFFFFFF) {
      // A -1 from here is still stored, which keeps the list aligned with the entry indexes.
      offset = Zip64Offset(std::string_view(dir).substr(at + 46 + nameLength, extraLength),
                           uncompressed == 0xFFFFFFFF, compressed == 0xFFFFFFFF);
    }
    offsets.push_back(offset);
    at = next;
  }
  return offsets;
}

void OVZipReader::Closer::operator()(zip* archive) const {
  // Closes the archive without writing anything back.
  zip_discard(archive);
}

OVZipReader::OVZipReader(std::unique_ptr<zip, Closer> archive, std::string label,
                         std::vector<int64_t> offsets)
    : zip_(std::move(archive)), label_(std::move(label)), offsets_(std::move(offsets)) {
  const zip_int64_t count = zip_get_num_entries(zip_.get(), 0);
  count_ = count > 0 ? static_cast<size_t>(count) : 0;
  // Offsets are paired with entries by index, so a list of another length is dropped whole: 3
  // offsets for 4 entries leave all four at -1.
  if (offsets_.size() != count_) offsets_.clear();
}

OVZipReader::OVZipReader(OVZipReader&&) noexcept = default;
OVZipReader& OVZipReader::operator=(OVZipReader&&) noexcept = default;
OVZipReader::~OVZipReader() = default;

OVZipReader OVZipReader::Open(const std::string& path) {
  int code = 0;
  zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    throw OVZipError("cannot open zip archive " + path + ": " + ZipErrorText(code));
  }
  std::unique_ptr<zip, Closer> owned(archive);
  // A second stream on the same path serves only the offset parse. If it cannot be opened, tellg
  // gives -1, the size becomes 0 and the offsets stay empty.
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const auto size = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
  auto offsets = ZipLocalHeaderOffsets(size, [&in](uint64_t at, size_t length) {
    std::string bytes(length, '\0');
    // An earlier short read leaves the stream's failure bits set, which would make this read fail
    // too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(at));
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
  });
  return OVZipReader(std::move(owned), path, std::move(offsets));
}

OVZipReader OVZipReader::FromBytes(std::span<const uint8_t> bytes, std::string label) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller and libzip reads it in place, so the bytes must
  // outlive the reader.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip* archive =
      source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (archive == nullptr) {
    // The library takes over the source only when opening succeeds, so after a failure it must be
    // freed here.
    if (source) zip_source_free(source);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw OVZipError("cannot open zip archive " + label + ": " + text);
  }
  zip_error_fini(&error);
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  auto offsets = ZipLocalHeaderOffsets(bytes.size(), [view](uint64_t at, size_t length) {
    // substr throws for a start past the end; the parser's range checks keep the position within
    // the view.
    return std::string(view.substr(static_cast<size_t>(at), length));
  });
  return OVZipReader(std::unique_ptr<zip, Closer>(archive), std::move(label), std::move(offsets));
}

void OVZipReader::CheckEntryName(std::string_view name, std::string_view archive) {
  const auto refuse = [&](const char* why) {
    throw OVZipError("zip archive " + std::string(archive) + ": entry \"" + std::string(name) +
                     "\" refused: " + why);
  };
  if (name.empty()) refuse("empty name");
  if (name.front() == '/' || name.front() == '\\') refuse("absolute path");
  if (name.size() >= 2 && name[1] == ':') refuse("absolute path");
  size_t start = 0;
  while (start <= name.size()) {
    // Both slashes separate segments, so "a\..\b" is refused like "a/../b". Only a whole segment
    // counts, so "a..b" passes.
    const size_t stop = std::min(name.find_first_of("/\\", start), name.size());
    if (name.substr(start, stop - start) == "..") refuse("path leaves the target folder");
    start = stop + 1;
  }
}

std::string OVZipReader::Describe(size_t index) const {
  const char* name = zip_get_name(zip_.get(), index, 0);
  return "zip archive " + label_ + ": entry \"" + (name ? name : "?") + "\"";
}

OVZipEntry OVZipReader::Entry(size_t index) const {
  zip_stat_t st;
  zip_stat_init(&st);
  if (index >= count_ || zip_stat_index(zip_.get(), index, 0, &st) != 0 ||
      !(st.valid & ZIP_STAT_NAME)) {
    throw OVZipError("zip archive " + label_ + ": cannot read entry " + std::to_string(index) +
                     ": " + zip_strerror(zip_.get()));
  }
  OVZipEntry entry;
  entry.name = st.name;
  CheckEntryName(entry.name, label_);
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // Unix archives keep the file mode in the upper 16 bits of the attributes, where the file type
  // marks a symbolic link.
  if (zip_file_get_external_attributes(zip_.get(), index, 0, &system, &attributes) == 0 &&
      system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK) {
    throw OVZipError(Describe(index) + " refused: links are not extracted");
  }
  entry.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<int64_t>(st.size) : 0;
  entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<int64_t>(st.comp_size) : 0;
  entry.offset = offsets_.empty() ? -1 : offsets_[index];
  // back() needs a non-empty name, which CheckEntryName has ensured above.
  entry.isDirectory = entry.name.back() == '/';
  return entry;
}

// Hands the content to the sink in pieces of at most chunk bytes and requires the total to equal
// the declared size. A failure can come after some pieces were delivered, so the caller must
// discard partial output when this throws.
void OVZipReader::Read(size_t index, const std::function<void(std::span<const uint8_t>)>& sink,
                       size_t chunk) const {
  const OVZipEntry entry = Entry(index);
  struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
  };
  std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip_.get(), index, 0));
  if (!file) throw OVZipError(Describe(index) + ": " + zip_strerror(zip_.get()));
  // A zero-length buffer would make the first read return 0, which looks like the end of the
  // entry.
  std::vector<uint8_t> buffer(std::max<size_t>(chunk, 1));
  uint64_t total = 0;
  const auto declared = static_cast<uint64_t>(entry.size);
  for (;;) {
    const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
    if (n < 0) throw OVZipError(Describe(index) + ": " + zip_file_strerror(file.get()));
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    // Tested before the sink call, so no excess is passed on: with 10 bytes declared and reads of
    // 8 and 4, the sink gets 8 and the total of 12 throws.
    if (total > declared) {
      throw OVZipError(Describe(index) + " holds more than the " + std::to_string(declared) +
                       " bytes it declares");
    }
    sink(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
  }
  if (total != declared) {
    throw OVZipError(Describe(index) + " ends after " + std::to_string(total) + " of the " +
                     std::to_string(declared) + " bytes it declares");
  }
}

}  // namespace Orvo
