// Shortest float text, against the standard library's shortest conversion.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "strings/numbers.h"

namespace {

// Floats of every magnitude, by bit pattern, so that every form is written.
std::vector<float> SpreadFloats() {
  // Every bit pattern stays below 0x7F000000, so the sign bit is clear and each value is positive;
  // the stride is fixed, so the list is the same on every run and for both benchmarks.
  std::vector<float> values;
  for (std::uint32_t bits = 0x00800000u; bits < 0x7F000000u;
       bits += 0x003F1234u) {
    float value;
    // The bytes of the integer are copied into the float, which reads the pattern without breaking
    // aliasing rules.
    std::memcpy(&value, &bits, sizeof(value));
    values.push_back(value);
  }
  return values;
}

// Baseline.
void BM_StdToCharsFloat(benchmark::State& state) {
  const std::vector<float> values = SpreadFloats();
  for (auto _ : state) {
    for (float value : values) {
      // std::to_chars writes no terminator, so the string is built from the buffer start up to the
      // returned end pointer; with no format given it writes the shortest round-trip form.
      char buffer[kFastToBufferSize];
      std::string text(
          buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
      benchmark::DoNotOptimize(text.data());
    }
  }
  // Each iteration converts the whole list, so items are iterations times the number of values.
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_StdToCharsFloat);

void BM_SimpleFtoa(benchmark::State& state) {
  const std::vector<float> values = SpreadFloats();
  for (auto _ : state) {
    for (float value : values) {
      std::string text = SimpleFtoa(value);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_SimpleFtoa);

}  // namespace
