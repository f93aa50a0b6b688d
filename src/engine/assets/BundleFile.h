#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/BundleFormat.h"

namespace engine {

// A bundle file read into memory and checked: magic, version, every count, offset and size
// against the file's size, unique names and the checksum are validated before anything is
// built from the file, and nothing larger than the file is ever allocated. Any problem is a
// BundleError naming the file. Immutable once made; any thread may read it.
class BundleFile {
 public:
  struct Entry {
    std::string name;
    uint32_t type;  // an AssetType value, or a kind this build does not know
    uint64_t offset;
    uint64_t size;
  };

  // Reads and checks the file at `path`; a BundleError also when there is no such file.
  static BundleFile Open(const std::string& path);
  // The same, but nothing (no error) when no regular file is at `path`: one open() serves as
  // both the search's probe and the read.
  static std::optional<BundleFile> OpenIfPresent(const std::string& path);
  // Checks bytes already in memory; `name` stands for the file in messages.
  static BundleFile FromBytes(std::vector<uint8_t> bytes, std::string name);

  const std::string& Name() const { return name_; }
  uint16_t Version() const { return version_; }
  const std::vector<Entry>& Entries() const { return entries_; }

  // The asset with this name, or null.
  const Entry* Find(std::string_view assetName) const;
  std::span<const uint8_t> Data(const Entry& entry) const;
  // The text of a text asset; a BundleError when there is none of that name and kind.
  std::string Text(std::string_view assetName) const;

 private:
  // Files up to this size are read in one go; larger ones after their header is checked.
  static constexpr uint64_t kReadWholeUpTo = 1 << 20;

  // Open, or with `absentIsNone` OpenIfPresent.
  static std::optional<BundleFile> Read(const std::string& path, bool absentIsNone);
  BundleFile(std::vector<uint8_t> bytes, std::string name);
  void Validate();

  std::vector<uint8_t> bytes_;
  std::string name_;
  uint16_t version_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace engine
