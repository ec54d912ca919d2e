// A verbose-log decision at a site whose cache is current, against the
// relaxed atomic load that such a decision needs at least.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>

#include "base/vlog_is_on.h"

namespace base {
namespace {

// Baseline: one relaxed load of a site word.
void BM_RelaxedAtomicLoad(benchmark::State& state) {
  static std::atomic<std::int32_t> word{1};
  for (auto _ : state) {
    std::int32_t value = word.load(std::memory_order_relaxed);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_RelaxedAtomicLoad);

// An on statement (level 0) and an off one (level 1) at cached sites.
void BM_VlogIsOnCachedSite(benchmark::State& state) {
  const std::int32_t level = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    bool on = BASE_VLOG_IS_ON("bench/vlog", level);
    benchmark::DoNotOptimize(on);
  }
}
BENCHMARK(BM_VlogIsOnCachedSite)->Arg(0)->Arg(1);

}  // namespace
}  // namespace base
