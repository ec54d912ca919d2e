// The cost of the steady clock against the system call under it, and of
// saturating time-point arithmetic against a plain add.

#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>

#include "absl/time/time.h"
#include "client/base/steady_clock.h"
#include "client/base/stopwatch.h"

namespace pelko {
namespace {

// The raw monotonic clock read, with the result kept alive so the call is not dropped.
void BM_ClockGettimeMonotonic(benchmark::State& state) {  // baseline
  for (auto _ : state) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    benchmark::DoNotOptimize(now);
  }
}
BENCHMARK(BM_ClockGettimeMonotonic);

void BM_SteadyNow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SteadyNow());
}
BENCHMARK(BM_SteadyNow);

void BM_StopwatchElapsed(benchmark::State& state) {
  // Constructed once, outside the loop, so each iteration times only Elapsed.
  const Stopwatch stopwatch;
  for (auto _ : state) benchmark::DoNotOptimize(stopwatch.Elapsed());
}
BENCHMARK(BM_StopwatchElapsed);

void BM_PlainAdd(benchmark::State& state) {  // baseline
  std::int64_t point = 1'000'000'000;
  std::int64_t nanoseconds = 250'000'000;
  for (auto _ : state) {
    // Hiding both operands on every pass keeps the compiler from folding the constant sum out of
    // the loop, so the add really runs each time.
    benchmark::DoNotOptimize(point);
    benchmark::DoNotOptimize(nanoseconds);
    benchmark::DoNotOptimize(point + nanoseconds);
  }
}
BENCHMARK(BM_PlainAdd);

void BM_TimePointPlus(benchmark::State& state) {
  // The delay is 250 ms, the same span as BM_PlainAdd's 250'000'000 nanoseconds, so both sides add
  // one amount to one starting value.
  TimePoint point = 1'000'000'000;
  absl::Duration delay = absl::Milliseconds(250);
  for (auto _ : state) {
    benchmark::DoNotOptimize(point);
    benchmark::DoNotOptimize(delay);
    benchmark::DoNotOptimize(TimePointPlus(point, delay));
  }
}
BENCHMARK(BM_TimePointPlus);

}  // namespace
}  // namespace pelko
