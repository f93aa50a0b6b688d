#pragma once
#include <map>
#include <string>
#include <vector>

namespace orvo::devtools {

// Watches folders and everything below them for files that were written, created or moved in
// (inotify; folders created later are watched as they appear). Polled, never blocking: the
// caller takes the changes at a moment of its choosing. Main thread.
class FileWatcher {
 public:
  // Folders that do not exist are skipped. Throws std::system_error when inotify is unusable.
  explicit FileWatcher(const std::vector<std::string>& folders);
  ~FileWatcher();
  FileWatcher(const FileWatcher&) = delete;
  FileWatcher& operator=(const FileWatcher&) = delete;

  // The full paths of files changed since the last call, each once, in the order first seen.
  std::vector<std::string> TakeChanges();
  size_t WatchedFolders() const { return folders_.size(); }

 private:
  void WatchTree(const std::string& folder);
  int fd_ = -1;
  std::map<int, std::string> folders_;  // watch descriptor -> folder
};

}  // namespace orvo::devtools
