// The packet cipher against the limits of the machine: enciphering is serial (three dependent
// byte operations per byte at best), deciphering is not and is held against a vector copy.
#include <benchmark/benchmark.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "net/OVCipher.h"

namespace {

constexpr size_t k64k = 64 * 1024;

std::vector<uint8_t> Bytes() {
  std::vector<uint8_t> data(k64k);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i * 131 + 7);
  return data;
}

void EncodeSubject(benchmark::State& state) {
  std::vector<uint8_t> data = Bytes();
  Orvo::OVKeyState keys{1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    Orvo::OVCipher::Encode(keys, data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k64k));
}

// The serial limit: each byte depends on the previous one through add, xor, add.
void EncodeBaseline(benchmark::State& state) {
  std::vector<uint8_t> data = Bytes();
  uint8_t key = 0x5A;
  for (auto _ : state) {
    uint8_t c = data[0];
    uint8_t* p = data.data();
    for (size_t i = 1; i < k64k; ++i) {
      c = static_cast<uint8_t>(c + (p[i] ^ static_cast<uint8_t>(c + key)));
      p[i] = c;
    }
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k64k));
}

void DecodeSubject(benchmark::State& state) {
  std::vector<uint8_t> data = Bytes();
  Orvo::OVKeyState keys{1, 2, 3, 4, 5, 6, 7, 8};
  for (auto _ : state) {
    Orvo::OVCipher::Decode(keys, data.data(), data.size());
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k64k));
}

// The machine's copy speed by a plain SSE2 loop (the width the decipher uses), not memcpy:
// glibc picks memcpy's method at run time from the CPU's flags, and on a machine that reports
// fast `rep movsb` it takes that path, which for 64 KiB runs at 2.6 GB/s on these VMs against
// 44 GB/s for a vector loop. With memcpy the ratio measured the CPU flags (0.34 here, 15.1
// where memcpy took the vector path), not the cipher.
void CopyBlocks(uint8_t* to, const uint8_t* from, size_t size) {
#if defined(__SSE2__)
  for (size_t i = 0; i + 16 <= size; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), block);
  }
#else
  std::memcpy(to, from, size);
#endif
}

void DecodeBaseline(benchmark::State& state) {
  const std::vector<uint8_t> from = Bytes();
  std::vector<uint8_t> to(k64k);
  for (auto _ : state) {
    CopyBlocks(to.data(), from.data(), k64k);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * k64k));
}

BENCHMARK(EncodeSubject)->Name("codec.encode_64k/subject");
BENCHMARK(EncodeBaseline)->Name("codec.encode_64k/baseline");
BENCHMARK(DecodeSubject)->Name("codec.decode_64k/subject");
BENCHMARK(DecodeBaseline)->Name("codec.decode_64k/baseline");

}  // namespace
