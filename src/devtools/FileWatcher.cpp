#include "devtools/FileWatcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace orvo::devtools {
namespace {

namespace fs = std::filesystem;

// Editors save either in place (close after write) or by writing a new file and renaming it over
// the old one (moved to); both end a change. Deletions are not changes to reload.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

}  // namespace

FileWatcher::FileWatcher(const std::vector<std::string>& folders) {
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "inotify_init1");
  for (const std::string& folder : folders)
    WatchTree(folder);
}

FileWatcher::~FileWatcher() {
  if (fd_ >= 0) close(fd_);
}

void FileWatcher::WatchTree(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return;
  const std::string canonical = fs::weakly_canonical(folder, ec).string();
  const int wd = inotify_add_watch(fd_, canonical.c_str(), kEvents | IN_ONLYDIR);
  if (wd < 0) return;  // out of watches or no permission: the rest still works
  if (!folders_.emplace(wd, canonical).second) return;
  for (fs::directory_iterator it(canonical, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) WatchTree(it->path().string());
  }
}

std::vector<std::string> FileWatcher::TakeChanges() {
  std::vector<std::string> changed;
  alignas(inotify_event) std::array<char, 16384> buffer{};
  for (;;) {
    const ssize_t n = read(fd_, buffer.data(), buffer.size());
    if (n <= 0) break;  // EAGAIN: nothing more queued
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::copy_n(buffer.data() + at, sizeof event, reinterpret_cast<char*>(&event));
      const char* name = buffer.data() + at + sizeof(inotify_event);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
      const auto folder = folders_.find(event.wd);
      if (folder == folders_.end() || event.len == 0) continue;
      const std::string path = folder->second + "/" + name;
      if (event.mask & IN_ISDIR) {
        if (event.mask & (IN_CREATE | IN_MOVED_TO)) WatchTree(path);
        continue;
      }
      // A new file is reported when it is written and closed, not when it is created empty.
      if (event.mask & IN_CREATE) continue;
      if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
    }
  }
  return changed;
}

}  // namespace orvo::devtools
