#pragma once
// Seed corpus generation for libFuzzer targets. The test command runs each target as
//   ORVO_FUZZ_SEED_DIR=<corpus> fuzz_<name> <corpus> -max_total_time=<s>
// and the target writes its generated seeds into <corpus> from LLVMFuzzerInitialize.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace orvo::fuzz {

inline void WriteSeeds(int* /*argc*/, char*** /*argv*/, const std::vector<std::string>& seeds) {
  const char* dir = std::getenv("ORVO_FUZZ_SEED_DIR");
  if (dir == nullptr || *dir == '\0') return;
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::string path = std::string(dir) + "/seed-" + std::to_string(i);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
      std::fclose(f);
    }
  }
}

}  // namespace orvo::fuzz
