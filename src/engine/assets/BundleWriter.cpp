/*
 * Lays out a whole bundle in one buffer sized up front: header, index, then each asset's name
 * directly followed by its data. Add validates and copies the assets; Build walks them twice, once
 * to total the size and once to fill the buffer. The checksum goes in last because it covers
 * everything after the header. Build leaves the writer unchanged, so more assets can be added and
 * the bundle built again.
 */
#include "engine/assets/BundleWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/assets/Crc32.h"

namespace engine {
namespace {

// Stores the low `bytes` bytes of value, lowest first, whatever the host's byte order: 0x0102 in 2
// bytes becomes 02 01. Higher bits are dropped.
void PutLe(std::vector<uint8_t>& out, size_t at, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void BundleWriter::Add(std::string name, AssetType type, std::string_view data) {
  if (name.empty() || name.size() > bundle::kMaxNameSize) {
    throw std::invalid_argument("a bundle asset needs a name of 1 to " +
                                std::to_string(bundle::kMaxNameSize) + " bytes");
  }
  if (name.find('\0') != std::string::npos) {
    throw std::invalid_argument("a bundle asset name cannot hold a NUL byte");
  }
  if (std::any_of(assets_.begin(), assets_.end(), [&](const Asset& a) { return a.name == name; })) {
    throw std::invalid_argument("the bundle already holds an asset named \"" + name + "\"");
  }
  assets_.push_back({std::move(name), type, std::string(data)});
}

std::vector<uint8_t> BundleWriter::Build() const {
  size_t size = bundle::kHeaderSize + assets_.size() * bundle::kEntrySize;
  for (const Asset& a : assets_)
    size += a.name.size() + a.data.size();
  // The zero fill also supplies the flags and reserved fields, which are not written below.
  std::vector<uint8_t> out(size, 0);
  std::memcpy(out.data(), bundle::kMagic, sizeof bundle::kMagic);
  PutLe(out, bundle::kVersionOffset, bundle::kVersion, 2);
  PutLe(out, bundle::kCountOffset, assets_.size(), 4);
  PutLe(out, bundle::kFileSizeOffset, size, 8);

  // Running offset of the next free byte. One asset "a" with 3 data bytes: name at 64, data at 65,
  // file size 68.
  size_t at = bundle::kHeaderSize + assets_.size() * bundle::kEntrySize;
  for (size_t i = 0; i < assets_.size(); ++i) {
    const Asset& a = assets_[i];
    const size_t entry = bundle::kHeaderSize + i * bundle::kEntrySize;
    PutLe(out, entry, static_cast<uint32_t>(a.type), 4);
    PutLe(out, entry + 4, a.name.size(), 4);
    PutLe(out, entry + 8, at, 8);
    std::memcpy(out.data() + at, a.name.data(), a.name.size());
    at += a.name.size();
    PutLe(out, entry + 16, at, 8);
    PutLe(out, entry + 24, a.data.size(), 8);
    if (!a.data.empty()) std::memcpy(out.data() + at, a.data.data(), a.data.size());
    at += a.data.size();
  }
  const uint32_t crc = Crc32::Of(std::span(out).subspan(bundle::kHeaderSize));
  PutLe(out, bundle::kChecksumOffset, crc, 4);
  return out;
}

}  // namespace engine
