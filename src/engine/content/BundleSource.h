#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One asset stored in a bundle: its name inside the bundle (the last path segment with its
// extension), its stored type ("Texture2D", "Template", ...) and, when the build recorded it,
// the project path it was built from.
struct BundleEntry {
  std::string name;
  std::string type;
  std::string path;
};

// The contents of an opened bundle file, independent of the container's layout. Reading an
// entry returns its bytes; a damaged entry throws std::runtime_error naming the file.
class BundleSource {
 public:
  virtual ~BundleSource() = default;
  virtual const std::vector<BundleEntry>& Entries() const = 0;
  virtual std::vector<uint8_t> Read(size_t index) const = 0;
};

// A bundle held in memory (tests, tools, and bundles assembled at run time).
class MemoryBundleSource final : public BundleSource {
 public:
  void Add(BundleEntry entry, std::vector<uint8_t> bytes) {
    entries_.push_back(std::move(entry));
    bytes_.push_back(std::move(bytes));
  }
  void Add(BundleEntry entry, const std::string& bytes) {
    Add(std::move(entry), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  const std::vector<BundleEntry>& Entries() const override { return entries_; }
  std::vector<uint8_t> Read(size_t index) const override { return bytes_.at(index); }

 private:
  std::vector<BundleEntry> entries_;
  std::vector<std::vector<uint8_t>> bytes_;
};

}  // namespace engine
