// PackNameTo16 of an announced name, against abseil's hash of the name.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string_view>

#include "absl/hash/hash.h"
#include "base/trace_name_packing.h"

namespace base {
namespace {

constexpr std::string_view kName = "storage.ItemService.ListChanges";

// Baseline: abseil's hash of the same view.
void BM_AbslHashOfName(benchmark::State& state) {
  std::string_view name = kName;
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(absl::Hash<std::string_view>{}(name));
  }
}
BENCHMARK(BM_AbslHashOfName);

void BM_PackNameTo16(benchmark::State& state) {
  std::string_view name = kName;
  PackNameTo16(name);  // announced once, outside the loop
  for (auto _ : state) {
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(PackNameTo16(name));
  }
}
BENCHMARK(BM_PackNameTo16);

}  // namespace
}  // namespace base
