// The archive reader on hostile input: every archive it cannot read safely must end in an
// OVZipError, never a crash, an out-of-bounds read or a name that could leave the target folder.
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "platform/OVZipError.h"
#include "platform/OVZipReader.h"

namespace {

struct Item {
  std::string name;
  std::string content;
  zip_int32_t method;
};

// An archive built in memory by the zip library.
std::string Build(const std::vector<Item>& items) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  for (const Item& item : items) {
    zip_source_t* source = zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), item.method, 0);
  }
  zip_close(archive);
  std::string bytes;
  zip_stat_t st;
  if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
    bytes.resize(st.size);
    bytes.resize(static_cast<size_t>(
        std::max<zip_int64_t>(0, zip_source_read(buffer, bytes.data(), bytes.size()))));
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

std::vector<std::string> Seeds() {
  return {
      Build({}),
      Build({{"a.txt", "hello", ZIP_CM_DEFLATE}}),
      Build({{"dir/", "", ZIP_CM_STORE},
             {"dir/名前.txt", std::string(2000, 'x'), ZIP_CM_DEFLATE},
             {"stored.bin", "\x01\x02\x03", ZIP_CM_STORE}}),
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orvo::fuzz::WriteSeeds(argc, argv, Seeds());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const auto reader = Orvo::OVZipReader::FromBytes({data, size}, "fuzz.zip");
    for (size_t i = 0; i < reader.Count(); ++i) {
      try {
        const Orvo::OVZipEntry entry = reader.Entry(i);
        if (entry.name.find("..") == 0 || entry.name.front() == '/') __builtin_trap();
        // Declared sizes bound the work; a bomb would only cost time here.
        if (entry.size > (1 << 20)) continue;
        size_t total = 0;
        reader.Read(
            i, [&total](std::span<const uint8_t> bytes) { total += bytes.size(); }, 4096);
        if (total != static_cast<size_t>(entry.size)) __builtin_trap();
      } catch (const Orvo::OVZipError&) {
      }
    }
  } catch (const Orvo::OVZipError&) {
  }
  return 0;
}
