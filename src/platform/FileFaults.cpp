/*
 * Keeps one process-wide list of armed faults behind a mutex and makes matching file accesses
 * throw. A ScopedFileFault adds its entry on construction and erases it on destruction, while
 * Check searches from the newest entry back.
 */
#include "platform/FileFaults.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <vector>

namespace Orvo {
namespace {

struct Fault {
  int id;
  std::string prefix;
  unsigned accesses;
  int error;
};

struct FaultList {
  std::mutex mutex;
  std::vector<Fault> faults;
  int nextId = 1;
};

FaultList& Faults() {
  static FaultList list;
  return list;
}

}  // namespace

void FileFaults::Check(FileAccess access, const std::string& path) {
  FaultList& list = Faults();
  std::lock_guard lock(list.mutex);
  for (auto it = list.faults.rbegin(); it != list.faults.rend(); ++it) {
    // Kinds are bits: a fault for Read and Write holds 3, so Write (3 & 2 = 2) matches and
    // Metadata (3 & 4 = 0) does not. The prefix is compared as plain text.
    if ((it->accesses & static_cast<unsigned>(access)) != 0 && path.starts_with(it->prefix)) {
      throw std::system_error(it->error, std::generic_category(), "injected fault");
    }
  }
}

ScopedFileFault::ScopedFileFault(std::string pathPrefix, FileAccess accesses, int error) {
  FaultList& list = Faults();
  std::lock_guard lock(list.mutex);
  id_ = list.nextId++;
  list.faults.push_back({id_, std::move(pathPrefix), static_cast<unsigned>(accesses), error});
}

ScopedFileFault::~ScopedFileFault() {
  FaultList& list = Faults();
  std::lock_guard lock(list.mutex);
  // Erasing by id, not by position, removes the right entry whatever order faults end in.
  std::erase_if(list.faults, [this](const Fault& f) { return f.id == id_; });
}

}  // namespace Orvo
