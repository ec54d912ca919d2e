// Appending 64-byte pieces to a GrowingArrayByteSink against std::string,
// for several final sizes: both starting empty (growth dominates: the sink
// grows by half and zero-fills, the string doubles), and both given the
// final size up front (the appends alone).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "strings/bytestream.h"

namespace {

constexpr std::size_t kPiece = 64;

void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Baseline.
template <bool kPresized>
void BM_StringAppend(benchmark::State& state) {
  const std::string piece(kPiece, 'g');
  const auto total = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::string out;
    if (kPresized) out.reserve(total);
    for (std::size_t n = 0; n < total; n += kPiece) {
      out.append(piece.data(), piece.size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK_TEMPLATE(BM_StringAppend, false)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20);
BENCHMARK_TEMPLATE(BM_StringAppend, true)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20);

template <bool kPresized>
void BM_GrowingArrayByteSinkAppend(benchmark::State& state) {
  const std::string piece(kPiece, 'g');
  const auto total = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    strings::GrowingArrayByteSink sink(kPresized ? total : 0);
    for (std::size_t n = 0; n < total; n += kPiece) {
      sink.Append(piece.data(), piece.size());
    }
    benchmark::DoNotOptimize(&sink);
  }
  SetBytes(state);
}
BENCHMARK_TEMPLATE(BM_GrowingArrayByteSinkAppend, false)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20);
BENCHMARK_TEMPLATE(BM_GrowingArrayByteSinkAppend, true)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20);

}  // namespace
