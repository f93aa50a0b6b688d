#pragma once
#include <cstddef>
#include <cstdint>

namespace engine {

// The bundle file (".ov"), format version 1. All numbers are little-endian.
//
//   header, 32 bytes
//     0   magic "\x89OVB\r\n\x1a\n" (the high byte and the line ends catch text-mode mangling)
//     8   u16 format version
//     10  u16 flags, 0
//     12  u32 asset count
//     16  u64 size of the whole file
//     24  u32 CRC-32 of every byte after the header
//     28  u32 reserved, 0
//   index, 32 bytes per asset, right after the header
//     u32 asset type, u32 name size, u64 name offset, u64 data offset, u64 data size
//   names (UTF-8, no terminator) and data anywhere after the index
//
// Asset names are unique within a bundle and 1 to kMaxNameSize bytes long, without NUL.
namespace bundle {

inline constexpr unsigned char kMagic[8] = {0x89, 'O', 'V', 'B', '\r', '\n', 0x1A, '\n'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kEntrySize = 32;
inline constexpr size_t kMaxNameSize = 1024;

inline constexpr size_t kVersionOffset = 8;
inline constexpr size_t kFlagsOffset = 10;
inline constexpr size_t kCountOffset = 12;
inline constexpr size_t kFileSizeOffset = 16;
inline constexpr size_t kChecksumOffset = 24;
inline constexpr size_t kReservedOffset = 28;

}  // namespace bundle

// The kinds of asset a bundle holds. Readers keep assets of kinds they do not know, so newer
// bundles stay readable for what an older reader understands.
enum class AssetType : uint32_t {
  Text = 1,
  Texture2D = 2,            // PNG bytes
  AudioClip = 3,            // WAVE or Ogg Vorbis bytes
  Material = 4,             // JSON
  Shader = 5,               // JSON
  DataAsset = 6,            // JSON
  Template = 7,             // JSON
  Scene = 8,                // JSON
  AssetBundleManifest = 9,  // JSON
  Sprite = 10,              // JSON: a texture reference with its rectangle, pivot and slicing
};

}  // namespace engine
