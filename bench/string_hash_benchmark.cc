// The string hashes against the published reference code on the same
// bytes: StringHash64 and StringHash32 against the reference fingerprints,
// StringFingerprint64 against abseil's CityHash64.

#include <benchmark/benchmark.h>
#include <farmhash.h>

#include <cstdint>
#include <string>

#include "absl/hash/internal/city.h"
#include "util/hash/fingerprint64.h"
#include "util/hash/string_hash.h"

namespace {

// Makes n pseudo-random bytes from a 64-bit linear congruential generator with a fixed seed of 1,
// so every run and every hash sees identical bytes.
std::string Data(int64_t n) {
  std::string data(static_cast<size_t>(n), '\0');
  uint64_t state = 1;
  for (char& c : data) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Each byte takes the top 8 bits of the state, since the low bits of a power-of-two-modulus
    // generator repeat with short periods.
    c = static_cast<char>(state >> 56);
  }
  return data;
}

template <typename Hash>
void Run(benchmark::State& state, Hash hash) {
  const std::string data = Data(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    benchmark::DoNotOptimize(hash(data.data(), data.size()));
  }
  // Throughput counts the full input once per iteration, e.g. 1 MiB for the largest argument.
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StringHash64(benchmark::State& state) { Run(state, StringHash64); }
void BM_ReferenceFingerprint64(benchmark::State& state) {
  // The lambda gives Run one callable of the (const char*, size_t) shape.
  Run(state, [](const char* s, size_t n) { return util::Fingerprint64(s, n); });
}
void BM_StringHash32(benchmark::State& state) { Run(state, StringHash32); }
void BM_ReferenceFingerprint32(benchmark::State& state) {
  Run(state, [](const char* s, size_t n) { return util::Fingerprint32(s, n); });
}
void BM_StringFingerprint64(benchmark::State& state) {
  Run(state, StringFingerprint64);
}
void BM_AbseilCityHash64(benchmark::State& state) {
  Run(state, [](const char* s, size_t n) {
    return absl::hash_internal::CityHash64(s, n);
  });
}

// Expands after the arrow, so every hash runs at 16 bytes, 1 KiB and 1 MiB.
#define SIZES Arg(16)->Arg(1024)->Arg(1 << 20)
BENCHMARK(BM_StringHash64)->SIZES;
BENCHMARK(BM_ReferenceFingerprint64)->SIZES;
BENCHMARK(BM_StringHash32)->SIZES;
BENCHMARK(BM_ReferenceFingerprint32)->SIZES;
BENCHMARK(BM_StringFingerprint64)->SIZES;
BENCHMARK(BM_AbseilCityHash64)->SIZES;

}  // namespace
