// Gamma coding of values spread over 1 to 32 bits, against a baseline that
// writes and reads the same values as fixed 32-bit fields through the same
// bit coder.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "util/coding/bitcoding.h"

namespace {

constexpr int kValues = 4096;

std::vector<uint32_t> Values() {
  // A fixed seed gives all four benchmarks the same values.
  std::mt19937 random(42);
  std::vector<uint32_t> values(kValues);
  // Shifting a 32-bit draw right by 0 to 31 bits spreads bit lengths evenly: a shift of 28 leaves
  // 4 bits, giving 1 to 16 after the + 1. Adding one keeps the values positive, which gamma coding
  // needs.
  for (uint32_t& v : values) v = 1 + (random() >> (random() % 32));
  return values;
}

void BM_PutGamma(benchmark::State& state) {
  const std::vector<uint32_t> values = Values();
  for (auto _ : state) {
    BitEncoder e;
    for (uint32_t v : values) e.PutGamma(v);
    e.Flush();
    benchmark::DoNotOptimize(e.encoder().base());
  }
  // Items are counted rather than bytes, because the two encodings produce different sizes for the
  // same values.
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_PutBits32(benchmark::State& state) {
  const std::vector<uint32_t> values = Values();
  for (auto _ : state) {
    BitEncoder e;
    // Fixed 32-bit fields make 4096 × 4 = 16384 bytes, whatever the values.
    for (uint32_t v : values) e.PutBits(v, 32);
    e.Flush();
    benchmark::DoNotOptimize(e.encoder().base());
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

// Encodes once, outside the timed loop, for the decode benchmarks; gamma picks which encoding to
// use.
std::string Coded(bool gamma) {
  BitEncoder e;
  for (uint32_t v : Values()) {
    if (gamma) {
      e.PutGamma(v);
    } else {
      e.PutBits(v, 32);
    }
  }
  e.Flush();
  // The encoded bytes are copied into a string that outlives the encoder, for the decoders to
  // read.
  return std::string(e.encoder().base(), e.encoder().length());
}

void BM_GetGamma(benchmark::State& state) {
  const std::string bytes = Coded(true);
  for (auto _ : state) {
    // A new decoder each iteration starts again at the first value.
    BitDecoder d(bytes.data(), bytes.size());
    uint32_t v = 0;
    for (int i = 0; i < kValues; ++i) d.GetGamma(&v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_GetBits32(benchmark::State& state) {
  const std::string bytes = Coded(false);
  for (auto _ : state) {
    BitDecoder d(bytes.data(), bytes.size());
    uint64_t v = 0;
    // GetBits writes to a 64-bit value, whereas GetGamma writes to a 32-bit one.
    for (int i = 0; i < kValues; ++i) d.GetBits(32, &v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

BENCHMARK(BM_PutGamma);
BENCHMARK(BM_PutBits32);
BENCHMARK(BM_GetGamma);
BENCHMARK(BM_GetBits32);

}  // namespace
