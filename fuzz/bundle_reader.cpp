// The bundle file reader on hostile input: it must refuse everything it cannot read with a
// BundleError and never crash, read out of bounds or allocate beyond the input's size.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/BundleError.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Crc32.h"
#include "fuzz/FuzzSeeds.h"

namespace {

namespace bundle = engine::bundle;

std::string Str(const std::vector<uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  seeds.push_back(Str(engine::BundleWriter().Build()));
  engine::BundleWriter one;
  one.AddText("Login", "local Login = {}\nreturn Login\n");
  seeds.push_back(Str(one.Build()));
  engine::BundleWriter many;
  many.AddText("main", "print('hello')");
  many.AddText("名前", std::string(300, 'x'));
  many.AddText("empty", "");
  many.Add("future", static_cast<engine::AssetType>(5), std::string("\0\1\2", 3));
  seeds.push_back(Str(many.Build()));
  return seeds;
}

// Everything a reader of a valid bundle may touch.
void ReadAll(const std::vector<uint8_t>& bytes) {
  try {
    const engine::BundleFile file = engine::BundleFile::FromBytes(bytes, "fuzz.ov");
    size_t total = 0;
    for (const auto& entry : file.Entries()) {
      const auto data = file.Data(entry);
      if (!data.empty()) total += data[0] + data[data.size() - 1];
      if (entry.type == static_cast<uint32_t>(engine::AssetType::Text)) {
        total += file.Text(entry.name).size();
      }
      if (file.Find(entry.name) != &entry) __builtin_trap();
    }
    (void)total;
  } catch (const engine::BundleError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orvo::fuzz::WriteSeeds(argc, argv, Seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  ReadAll(bytes);
  // With the size and checksum fields made right, the mutations reach the index checks and
  // the readers of accepted files instead of stopping at the checksum.
  if (size >= bundle::kHeaderSize) {
    for (size_t i = 0; i < 8; ++i)
      bytes[bundle::kFileSizeOffset + i] = static_cast<uint8_t>(uint64_t{size} >> (8 * i));
    const uint32_t crc = engine::Crc32::Of(std::span(bytes).subspan(bundle::kHeaderSize));
    for (size_t i = 0; i < 4; ++i)
      bytes[bundle::kChecksumOffset + i] = static_cast<uint8_t>(crc >> (8 * i));
    ReadAll(bytes);
  }
  return 0;
}
