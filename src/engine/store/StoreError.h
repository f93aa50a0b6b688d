#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A failure of the persistent store. `damaged` marks a file that is not a readable settings
// database (not a database, corrupt, or of another shape), as opposed to one that could not be
// reached (permissions, a full disk, a lock held by another process).
class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& message, int code, bool damaged)
      : std::runtime_error(message), code_(code), damaged_(damaged) {}
  int Code() const { return code_; }
  bool Damaged() const { return damaged_; }

 private:
  int code_;
  bool damaged_;
};

}  // namespace engine
