#pragma once
#include <stdexcept>
#include <string>

namespace Orvo {

// A zip archive that cannot be read, written or extracted safely. The message names the archive
// and, where one is at fault, the entry.
class OVZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Orvo
