/*
 * Unpacks zip archives into folders and packs folders into zip archives. Extraction lists the
 * entries that pass the filter, adds up their declared sizes and compares the sum with the free
 * space before any entry is written. Each file then streams from the reader into a temporary file
 * that is renamed over its target once complete. Packing collects and sorts the names first,
 * registers them with libzip, and leaves the reading and writing of content to zip_close. In both
 * directions the optional hooks can skip an entry, and an exception reaches the caller after
 * OnFinished(false).
 */
#include "platform/OVZipUtil.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/OVZipError.h"
#include "platform/OVZipFilter.h"
#include "platform/OVZipReader.h"

namespace Orvo {

namespace fs = std::filesystem;

namespace {

// A file being written under a temporary name; removed unless Commit renames it into place.
class PendingFile {
 public:
  // The temporary name is the target plus a suffix, so "out/a.txt" is written as
  // "out/a.txt.ovpart". Both stand in the same folder because rename cannot move a file between
  // file systems.
  PendingFile(fs::path target, std::string entry) : target_(std::move(target)), entry_(entry) {
    temp_ = target_;
    temp_ += ".ovpart";
    // Whatever stands at the temporary name (a leftover, or a link planted to lead the write
    // elsewhere) goes first; the file is then made new, never opened through a link.
    ::unlink(temp_.c_str());
    // O_EXCL makes the open fail if something has appeared at the name since the unlink, rather
    // than writing into it.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A throw here skips the destructor, since the object was never completed; no descriptor is
    // open, so nothing is left to close.
    if (fd_ < 0) Fail("cannot create");
  }
  // Also runs while an exception unwinds, so the removal uses the error_code overload, which
  // reports failure without throwing a second exception.
  ~PendingFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) {
      std::error_code ignored;
      fs::remove(temp_, ignored);
    }
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // write may accept fewer bytes than offered: if it takes 4 of 10, the span shrinks to the
  // remaining 6 and the loop goes on. An interrupted call is repeated, and a result of 0 counts as
  // failure so the loop cannot spin.
  void Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("cannot write");
      bytes = bytes.subspan(static_cast<size_t>(n));
    }
  }
  // Closes before renaming because close can still report a failed write, and a file with such an
  // error must not replace the target. fd_ is cleared first so that the destructor does not close
  // the same number again.
  void Commit() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) Fail("cannot write");
    std::error_code error;
    // symlink_status looks at the name itself, so a link that points to a folder does not count as
    // a folder here; the rename replaces the link and leaves what it points to alone.
    if (fs::is_directory(fs::symlink_status(target_))) {
      throw OVZipError("entry \"" + entry_ + "\": a folder stands at " + target_.string());
    }
    fs::rename(temp_, target_, error);
    if (error) {
      throw OVZipError("entry \"" + entry_ + "\": cannot replace " + target_.string() + ": " +
                       error.message());
    }
    // Set last: a throw from any step above leaves it false, and the destructor then removes the
    // temporary file.
    committed_ = true;
  }

 private:
  // Reads errno, so call it directly after the system call that failed, before anything else can
  // change the value.
  [[noreturn]] void Fail(const char* what) const {
    throw OVZipError("entry \"" + entry_ + "\": " + what + " " + temp_.string() + ": " +
                     std::strerror(errno));
  }
  fs::path target_;
  fs::path temp_;
  std::string entry_;
  int fd_ = -1;
  bool committed_ = false;
};

// Compares whole path components, without touching the disk, so both paths must already be
// canonical. With root "/data/out", the path "/data/outer" gives "../outer" and is rejected,
// though a plain prefix test would accept it; the root itself gives "." and passes.
bool Inside(const fs::path& root, const fs::path& path) {
  const fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// Extraction of one archive into one folder.
class Extraction {
 public:
  // `root` must be canonical, because Folder compares it with canonical paths. The reader is held
  // by reference and must outlive this object.
  Extraction(const OVZipReader& reader, fs::path root) : reader_(reader), root_(std::move(root)) {}

  // Creates the folder (and those above it) and checks that it resolves inside the root, so a
  // link already in the target cannot lead a write elsewhere.
  fs::path Folder(const fs::path& relative, const std::string& entry) {
    fs::path folder = root_ / relative;
    // Folders that passed are remembered, so a thousand files in one folder cost one creation and
    // one link check.
    if (checked_.count(folder.string())) return folder;
    std::error_code error;
    fs::create_directories(folder, error);
    // canonical follows every link and fails for a path that does not exist, so it has to come
    // after the creation.
    const fs::path real = fs::canonical(folder, error);
    if (error) {
      throw OVZipError("zip archive " + reader_.Label() + ": entry \"" + entry +
                       "\": cannot create folder " + folder.string() + ": " + error.message());
    }
    if (real != root_ && !Inside(root_, real)) {
      throw OVZipError("zip archive " + reader_.Label() + ": entry \"" + entry +
                       "\" refused: its folder leads outside the target through a link");
    }
    checked_.insert(folder.string());
    return folder;
  }

  void File(size_t index, const OVZipEntry& entry) {
    // Normalizing drops "." segments: "a/./b.txt" becomes "a/b.txt", which splits into folder "a"
    // and file name "b.txt".
    const fs::path relative = fs::path(entry.name).lexically_normal();
    const fs::path folder = Folder(relative.parent_path(), entry.name);
    PendingFile file(folder / relative.filename(), entry.name);
    // If the data turns out damaged, Read throws and Commit is never reached, so a file already at
    // the target keeps its old content.
    reader_.Read(index, [&file](std::span<const uint8_t> bytes) { file.Write(bytes); });
    file.Commit();
  }

 private:
  const OVZipReader& reader_;
  fs::path root_;
  std::unordered_set<std::string> checked_;
};

void CheckRoom(const std::string& archive, const fs::path& root, uint64_t needed,
               const OVZipLimits& limits) {
  uint64_t available = 0;
  if (limits.freeSpace) {
    available = limits.freeSpace(root);
  } else {
    std::error_code error;
    const fs::space_info space = fs::space(root, error);
    if (error) return;  // the writes themselves will report a full disk
    available = space.available;
  }
  // The first test guarantees that the unsigned subtraction in the second cannot wrap. With 100
  // MiB free and the default reserve of 16 MiB, 80 MiB passes (20 left) and 90 MiB is refused (10
  // left).
  if (needed > available || available - needed < limits.reserveBytes) {
    throw OVZipError("zip archive " + archive + " needs " + std::to_string(needed) +
                     " bytes but only " + std::to_string(available) + " are free in " +
                     root.string());
  }
}

template <class Hooks>
void Finish(Hooks* hooks, bool result) {
  if (hooks) hooks->OnFinished(result);
}

}  // namespace

void OVZipUtil::ExtractZip(const std::string& zipFileName, const std::string& targetDirectory,
                           const std::optional<std::string>& fileFilter, OVUnzipHooks* hooks,
                           const OVZipLimits& limits) {
  try {
    const OVZipFilter filter(fileFilter.value_or(""));
    const OVZipReader reader = OVZipReader::Open(zipFileName);
    // Every name is checked and the room counted before the first byte is written.
    std::vector<std::pair<size_t, OVZipEntry>> chosen;
    uint64_t needed = 0;
    for (size_t i = 0; i < reader.Count(); ++i) {
      // Entry throws for a refused name or a link, and it runs before the filter, so one such
      // entry stops the extraction even if the filter would have skipped it.
      OVZipEntry entry = reader.Entry(i);
      if (!filter.Matches(entry.name)) continue;
      // Saturating: declared sizes are the archive's word, and a sum that wrapped would pass.
      const auto size = static_cast<uint64_t>(entry.size);
      // With `needed` 10 below the maximum and a size of 20, the test 20 > 10 holds and the sum
      // stays at the maximum, which CheckRoom then compares with the free space.
      needed = size > UINT64_MAX - needed ? UINT64_MAX : needed + size;
      // The index is kept because Read addresses entries by their place in the archive, not by
      // their place in this list.
      chosen.emplace_back(i, std::move(entry));
    }
    std::error_code error;
    fs::create_directories(targetDirectory, error);
    const fs::path root = fs::canonical(targetDirectory, error);
    if (error) {
      throw OVZipError("cannot create target folder " + targetDirectory + ": " + error.message());
    }
    CheckRoom(zipFileName, root, needed, limits);
    Extraction extraction(reader, root);
    for (const auto& [index, entry] : chosen) {
      // A skipped entry gets no OnPostUnzip, though its size was already counted in `needed`.
      if (hooks && !hooks->OnPreUnzip(entry)) continue;
      if (entry.isDirectory) {
        extraction.Folder(fs::path(entry.name).lexically_normal(), entry.name);
      } else {
        extraction.File(index, entry);
      }
      if (hooks) hooks->OnPostUnzip(entry);
    }
  } catch (...) {
    Finish(hooks, false);
    throw;
  }
  // Stands outside the try block so that an exception thrown by OnFinished(true) does not also
  // trigger OnFinished(false).
  Finish(hooks, true);
}

namespace {

// zip_discard drops the pending additions without writing them, so a throw before zip_close
// succeeds creates no archive.
struct ZipDiscard {
  void operator()(zip* archive) const { zip_discard(archive); }
};

// What CreateZip packs, in a stable order: files, and folders that hold nothing.
struct PackItem {
  fs::path path;
  std::string name;
  bool isDirectory;
};

std::vector<PackItem> Collect(const fs::path& source, bool recurse, const OVZipFilter& filter,
                              const fs::path& archive) {
  std::vector<PackItem> items;
  const auto consider = [&](const fs::directory_entry& entry) {
    // The status is that of the link, not its target, so a link is neither a regular file nor a
    // folder and falls through both branches.
    const fs::file_status status = entry.symlink_status();
    const std::string name = entry.path().lexically_relative(source).generic_string();
    if (fs::is_regular_file(status)) {
      std::error_code error;
      // Compares file identity rather than spelling, so "./x.zip" and its absolute path match.
      // When no archive exists yet the call answers false and the file is kept.
      if (fs::equivalent(entry.path(), archive, error)) return;
      if (filter.Matches(name)) items.push_back({entry.path(), name, false});
    } else if (recurse && fs::is_directory(status) && fs::is_empty(entry.path())) {
      // The trailing slash marks a folder entry. The filter is not applied to folders, and one
      // whose files were all filtered out gets no entry, since it is not empty on disk.
      items.push_back({entry.path(), name + "/", true});
    }
  };
  if (recurse) {
    for (const auto& entry : fs::recursive_directory_iterator(source))
      consider(entry);
  } else {
    for (const auto& entry : fs::directory_iterator(source))
      consider(entry);
  }
  // Directory iteration has no defined order; sorting by name packs the same tree in the same
  // order each time.
  std::sort(items.begin(), items.end(),
            [](const PackItem& a, const PackItem& b) { return a.name < b.name; });
  return items;
}

void WriteEmptyArchive(const std::string& path) {
  // An archive without entries is just the end record: a 4-byte signature and 18 zero bytes.
  std::string record(22, '\0');
  record.replace(0, 4, "PK\x05\x06");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(record.data(), 1, record.size(), file) == record.size();
  if (file && std::fclose(file) != 0) throw OVZipError("cannot write zip archive " + path);
  if (!written) throw OVZipError("cannot write zip archive " + path + ": " + std::strerror(errno));
}

}  // namespace

void OVZipUtil::CreateZip(const std::string& zipFileName, const std::string& sourceDirectory,
                          bool recurse, const std::optional<std::string>& fileFilter,
                          OVZipHooks* hooks) {
  try {
    const OVZipFilter filter(fileFilter.value_or(""));
    if (!fs::is_directory(sourceDirectory)) {
      throw OVZipError("cannot pack " + sourceDirectory + ": not a folder");
    }
    int code = 0;
    std::unique_ptr<zip, ZipDiscard> archive(
        zip_open(zipFileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!archive) {
      // Without an archive handle the message must come from the code alone. It is copied into a
      // string before zip_error_fini releases it.
      zip_error_t error;
      zip_error_init_with_code(&error, code);
      const std::string text = zip_error_strerror(&error);
      zip_error_fini(&error);
      throw OVZipError("cannot create zip archive " + zipFileName + ": " + text);
    }
    const auto fail = [&](const std::string& what) {
      throw OVZipError("zip archive " + zipFileName + ": " + what + ": " +
                       zip_strerror(archive.get()));
    };
    const std::vector<PackItem> items =
        Collect(fs::path(sourceDirectory), recurse, filter, fs::path(zipFileName));
    for (const PackItem& item : items) {
      OVZipEntry entry;
      entry.name = item.name;
      entry.isDirectory = item.isDirectory;
      entry.size = item.isDirectory ? 0 : static_cast<int64_t>(fs::file_size(item.path));
      if (hooks && !hooks->OnPreZip(entry)) continue;
      if (item.isDirectory) {
        if (zip_dir_add(archive.get(), item.name.c_str(), ZIP_FL_ENC_UTF_8) < 0) fail(item.name);
        continue;
      }
      // Registers the whole file, from offset 0 to its end. The content is read during zip_close,
      // so the file must still exist then.
      zip_source_t* source = zip_source_file(archive.get(), item.path.c_str(), 0, -1);
      if (!source) fail(item.path.string());
      const zip_int64_t index =
          zip_file_add(archive.get(), item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      // A successful zip_file_add takes ownership of the source; after a failure it is still ours
      // to free.
      if (index < 0) {
        zip_source_free(source);
        fail(item.name);
      }
      zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
    }
    // When this fails libzip keeps the archive open, so `fail` can still read its message and the
    // deleter frees it afterwards.
    if (zip_close(archive.get()) != 0) fail("cannot write");
    archive.release();  // zip_close freed it
    // The library writes no file for an archive without entries; an empty archive is still one.
    if (!fs::exists(zipFileName)) WriteEmptyArchive(zipFileName);
    // The finished archive is read back so that the hooks receive the entries as stored, and not
    // before the whole archive is written.
    if (hooks) {
      const OVZipReader written = OVZipReader::Open(zipFileName);
      for (size_t i = 0; i < written.Count(); ++i)
        hooks->OnPostZip(written.Entry(i));
    }
  } catch (...) {
    Finish(hooks, false);
    throw;
  }
  Finish(hooks, true);
}

}  // namespace Orvo
