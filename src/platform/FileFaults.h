#pragma once
#include <string>

namespace Orvo {

// The kinds of file-system access the file utilities perform.
enum class FileAccess : unsigned { Read = 1, Write = 2, Metadata = 4 };

constexpr FileAccess operator|(FileAccess a, FileAccess b) {
  return static_cast<FileAccess>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Fault injection for the file utilities: failures that cannot be caused on demand (a full
// disk, a file the process may not read when it runs with every privilege) are simulated by
// making every access of the chosen kinds to paths under a prefix fail with an errno value.
// Test seam only; any thread may check, arming is for tests on one thread.
class FileFaults {
 public:
  // Throws std::system_error(error) when an armed fault covers this access of `path`.
  static void Check(FileAccess access, const std::string& path);
};

// Arms a fault for its lifetime; faults nest, the innermost one is checked first.
class ScopedFileFault {
 public:
  ScopedFileFault(std::string pathPrefix, FileAccess accesses, int error);
  ~ScopedFileFault();
  ScopedFileFault(const ScopedFileFault&) = delete;
  ScopedFileFault& operator=(const ScopedFileFault&) = delete;

 private:
  int id_;
};

}  // namespace Orvo
