#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A bundle file that cannot be read or used: missing, damaged, hostile or of another version.
// The message names the file: "bundle <file>: <what is wrong>".
class BundleError : public std::runtime_error {
 public:
  BundleError(const std::string& file, const std::string& problem)
      : std::runtime_error("bundle " + file + ": " + problem), file_(file) {}
  const std::string& File() const { return file_; }

 private:
  std::string file_;
};

}  // namespace engine
