// Extracting a 100 MB archive of mixed files (compressible text and incompressible data, in
// nested folders) with the safe extraction, against a plain loop over the zip library that
// writes the same files with none of the checks; and the peak memory the extraction adds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/OVZipUtil.h"

namespace {

namespace fs = std::filesystem;

struct Fixture {
  fs::path root;
  fs::path archive;
  Fixture() {
    root = fs::temp_directory_path() / ("orvo-zip-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "source");
    std::mt19937 random(42);
    size_t total = 0;
    for (int i = 0; total < (100u << 20); ++i) {
      const size_t size = 4096 + random() % (1u << 20);
      std::string bytes(size, '\0');
      if (i % 2 == 0) {
        for (char& c : bytes)
          c = static_cast<char>(random());
      } else {
        for (size_t k = 0; k < size; ++k)
          bytes[k] = "level, score, name; "[(k * 7 + i) % 20];
      }
      const fs::path file = root / "source" / ("d" + std::to_string(i % 8)) /
                            ("f" + std::to_string(i) + (i % 2 ? ".txt" : ".bin"));
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<long>(size));
      total += size;
    }
    archive = root / "mixed.zip";
    Orvo::OVZipUtil::CreateZip(archive.string(), (root / "source").string(), true, std::nullopt);
    fs::remove_all(root / "source");
  }
  ~Fixture() { fs::remove_all(root); }
  fs::path Target() const { return root / "out"; }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The zip library's extraction loop with nothing added: read each entry, write it out.
void PlainExtract(const fs::path& archive, const fs::path& target) {
  int code = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &code);
  std::vector<char> buffer(256 * 1024);
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const std::string name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
    const fs::path out = target / name;
    if (name.back() == '/') {
      fs::create_directories(out);
      continue;
    }
    fs::create_directories(out.parent_path());
    zip_file_t* in = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    std::FILE* file = std::fopen(out.c_str(), "wb");
    zip_int64_t n = 0;
    while ((n = zip_fread(in, buffer.data(), buffer.size())) > 0) {
      std::fwrite(buffer.data(), 1, static_cast<size_t>(n), file);
    }
    std::fclose(file);
    zip_fclose(in);
  }
  zip_discard(z);
}

template <class Extract>
void Run(benchmark::State& state, Extract extract) {
  Fixture& f = Shared();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(f.Target());
    state.ResumeTiming();
    extract(f);
  }
  fs::remove_all(f.Target());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (100 << 20));
}

void Subject(benchmark::State& state) {
  Run(state, [](const Fixture& f) {
    Orvo::OVZipUtil::ExtractZip(f.archive.string(), f.Target().string(), std::nullopt);
  });
}

void Baseline(benchmark::State& state) {
  Run(state, [](const Fixture& f) { PlainExtract(f.archive, f.Target()); });
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Peak resident memory added by one extraction, measured in a forked child that first hands
// its free heap back (malloc_trim), so pages the fixture left resident cannot hide what the
// extraction touches; the peak is reset with clear_refs "5" and read from VmHWM.
double ExtractionPeakMb(const Fixture& f) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS:");
    Orvo::OVZipUtil::ExtractZip(f.archive.string(), f.Target().string(), std::nullopt);
    const double added = static_cast<double>(StatusKb("VmHWM:") - before) / 1024.0;
    const ssize_t written = ::write(channel[1], &added, sizeof added);
    ::_exit(written == sizeof added ? 0 : 1);
  }
  ::close(channel[1]);
  double added = -1;
  if (::read(channel[0], &added, sizeof added) != sizeof added) added = -1;
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return added;
}

void PeakMemory(benchmark::State& state) {
  Fixture& f = Shared();
  double added = 0;
  for (auto _ : state) {
    fs::remove_all(f.Target());
    added = ExtractionPeakMb(f);
  }
  fs::remove_all(f.Target());
  state.counters["VALUE zip.extract_peak_rss_mb"] = added;
}

}  // namespace

BENCHMARK(Baseline)
    ->Name("zip.extract_100mb/baseline")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(Subject)
    ->Name("zip.extract_100mb/subject")
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PeakMemory)->Name("zip.extract_peak_rss")->Iterations(1)->Unit(benchmark::kMillisecond);
