// Appending 64-byte pieces to a GrowingArrayByteSink against std::string,
// both starting empty, for several final sizes.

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
void BM_StringAppend(benchmark::State& state) {
  const std::string piece(kPiece, 'g');
  const auto total = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    std::string out;
    for (std::size_t n = 0; n < total; n += kPiece) {
      out.append(piece.data(), piece.size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state);
}
BENCHMARK(BM_StringAppend)->RangeMultiplier(4)->Range(4 << 10, 1 << 20);

void BM_GrowingArrayByteSinkAppend(benchmark::State& state) {
  const std::string piece(kPiece, 'g');
  const auto total = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    strings::GrowingArrayByteSink sink(0);
    for (std::size_t n = 0; n < total; n += kPiece) {
      sink.Append(piece.data(), piece.size());
    }
    benchmark::DoNotOptimize(&sink);
  }
  SetBytes(state);
}
BENCHMARK(BM_GrowingArrayByteSinkAppend)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 1 << 20);

}  // namespace
