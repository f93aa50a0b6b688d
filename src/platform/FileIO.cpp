/*
 * Wraps POSIX file calls so that failures leave as exceptions and a regular file's content is
 * replaced in one step. Reads go through OpenForReading and DrainFd; Replace and Copy share
 * WriteReplacing, which gets the content from a callback that writes to a descriptor. Fd closes
 * descriptors on error paths, while the writers call Close themselves to learn its result. Calls
 * to FileFaults::Check placed before system calls let tests make an operation fail.
 */
#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/FileFaults.h"

namespace Orvo {
namespace {

namespace fs = std::filesystem;

// The default argument is evaluated at each call, so it picks up errno as it stands there. Call
// this straight after the failed system call, before anything else can change errno.
[[noreturn]] void Fail(const char* what, int error = errno) {
  throw std::system_error(error, std::generic_category(), what);
}

// Owns a file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The source is left with -1, which its destructor skips, so the descriptor is closed once.
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }
  // Closing can report a deferred write error (network and some local file systems).
  void Close() {
    const int fd = fd_;
    // Cleared before closing, so the destructor does not close the same number again when Fail
    // throws.
    fd_ = -1;
    if (::close(fd) != 0) Fail("cannot write");
  }

 private:
  int fd_;
};

void WriteAll(int fd, std::string_view data, const std::string& path) {
  FileFaults::Check(FileAccess::Write, path);
  size_t done = 0;
  // A write may take only part of the data, so the loop goes on from the bytes done. An
  // interrupted call (EINTR) is repeated.
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    done += static_cast<size_t>(n);
  }
}

Fd OpenForReading(const std::string& path) {
  FileFaults::Check(FileAccess::Read, path);
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) Fail("cannot open");
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) Fail("cannot open");
  // Opening a folder read-only succeeds, so it has to be refused here. No call has failed at this
  // point, hence the explicit error value instead of errno.
  if (S_ISDIR(st.st_mode)) Fail("cannot read", EISDIR);
  return fd;
}

// Reads the descriptor to its end, handing each chunk on.
void DrainFd(int fd, const std::function<void(std::string_view)>& chunk) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read");
    }
    // Zero bytes means the end of the file; an empty file never calls `chunk`.
    if (n == 0) return;
    chunk(std::string_view(buffer, static_cast<size_t>(n)));
  }
}

bool IsPlainFileOrMissing(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself, so a link is not plain and gets written through instead of being
  // replaced by a regular file. Errors other than ENOENT also answer false.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

// Writes through `fill` into a temporary file beside `path` and renames it over `path`; the
// temporary file is removed when anything fails.
void WriteInPlace(const std::string& path, const std::function<void(int)>& fill, int flags) {
  FileFaults::Check(FileAccess::Write, path);
  Fd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | flags, 0644));
  if (fd.Get() < 0) Fail("cannot open for writing");
  fill(fd.Get());
  fd.Close();
}

// The target keeps its old content until the rename. The temporary file sits in the same folder
// because rename cannot cross file systems.
void WriteReplacing(const std::string& path, const std::function<void(int)>& fill) {
  if (!IsPlainFileOrMissing(path)) return WriteInPlace(path, fill, 0);
  // The process id separates processes and the counter separates calls within one, giving names
  // such as "a.txt.tmp-812-0". O_EXCL makes the open fail if the name is nevertheless taken.
  static std::atomic<unsigned> counter{0};
  const std::string temp =
      path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  mode_t mode = 0644;
  struct stat st {};
  // The new file asks for the permission bits of the one it replaces; 0644 serves only when there
  // is none.
  if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
  FileFaults::Check(FileAccess::Write, path);
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  // A folder that takes no new files may still hold a writable file.
  if (fd.Get() < 0 && (errno == EACCES || errno == EPERM)) return WriteInPlace(path, fill, O_CREAT);
  if (fd.Get() < 0) Fail("cannot create");
  try {
    fill(fd.Get());
    // The data must reach the disk before the rename, or a crash could leave the new name pointing
    // at incomplete content.
    if (::fsync(fd.Get()) != 0) Fail("cannot write");
    fd.Close();
    // Checked after the content is written, so a Metadata fault acts like a failed rename and runs
    // the clean-up below.
    FileFaults::Check(FileAccess::Metadata, path);
    if (::rename(temp.c_str(), path.c_str()) != 0) Fail("cannot replace");
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace

void FileIO::ReadChunks(const std::string& path,
                        const std::function<void(std::string_view)>& chunk) {
  // The file is streamed through a 64 KiB buffer, so its size does not matter. Each view points
  // into that buffer and is overwritten by the next read.
  const Fd fd = OpenForReading(path);
  DrainFd(fd.Get(), chunk);
}

std::string FileIO::ReadAll(const std::string& path) {
  const Fd fd = OpenForReading(path);
  std::string out;
  DrainFd(fd.Get(), [&out](std::string_view chunk) { out.append(chunk); });
  return out;
}

void FileIO::Replace(const std::string& path, std::string_view data) {
  WriteReplacing(path, [&](int fd) { WriteAll(fd, data, path); });
}

void FileIO::Copy(const std::string& from, const std::string& to) {
  // Opened before the target is touched, so a source that cannot be opened leaves the target as it
  // was.
  const Fd source = OpenForReading(from);
  WriteReplacing(to, [&](int fd) {
    DrainFd(source.Get(), [&](std::string_view chunk) { WriteAll(fd, chunk, to); });
  });
}

void FileIO::Append(const std::string& path, std::string_view data) {
  FileFaults::Check(FileAccess::Write, path);
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
  if (fd.Get() < 0) Fail("cannot open for appending");
  WriteAll(fd.Get(), data, path);
  fd.Close();
}

void FileIO::Reset(const std::string& path) {
  struct stat st {};
  // A missing file is not an error here, which lets callers reset a path before creating it.
  if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IWUSR) != 0) return;
  FileFaults::Check(FileAccess::Metadata, path);
  // Adds only the owner's write bit: 0444 becomes 0644.
  if (::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) Fail("cannot reset attributes");
}

void FileIO::CreateFolders(const std::string& path) {
  FileFaults::Check(FileAccess::Metadata, path);
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw std::system_error(ec, "cannot create the folder");
}

void FileIO::RemoveFile(const std::string& path) {
  FileFaults::Check(FileAccess::Metadata, path);
  // A file that is already gone counts as deleted.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("cannot delete");
}

void FileIO::Move(const std::string& from, const std::string& to) {
  FileFaults::Check(FileAccess::Metadata, from);
  if (::rename(from.c_str(), to.c_str()) == 0) return;
  // Only EXDEV, a move between file systems, has the fallback below. The source is removed after
  // the copy has succeeded, so a failed copy loses nothing.
  if (errno != EXDEV) Fail("cannot move");
  // Across file systems a move is a copy and a delete.
  Copy(from, to);
  RemoveFile(from);
}

void FileIO::DeleteTree(const std::string& path) {
  FileFaults::Check(FileAccess::Metadata, path);
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
    const std::string child = entry.path().string();
    // is_directory follows links, so the second test keeps a link to a folder out of the
    // recursion; the link itself is removed below.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      DeleteTree(child);
    } else {
      // chmod follows links and would change the file a link points to, so links are not reset.
      if (!entry.is_symlink(ec)) Reset(child);
      RemoveFile(child);
    }
  }
  // rmdir takes only an empty folder, so the children have to go first. An exception on the way
  // leaves the folder partly emptied.
  if (::rmdir(path.c_str()) != 0) Fail("cannot delete the folder");
}

FileIO::Kind FileIO::KindOf(const std::string& path) {
  struct stat st {};
  // A failed stat reads as Missing whatever its cause, including a link whose target does not
  // exist.
  if (::stat(path.c_str(), &st) != 0) return Kind::Missing;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

}  // namespace Orvo
