// Reading a per-thread value, against a plain thread_local read.

#include <benchmark/benchmark.h>

#include "base/per_thread.h"

namespace base {
namespace {

thread_local void* plain_value = &plain_value;

// Baseline: a thread_local pointer.
void BM_ThreadLocalRead(benchmark::State& state) {
  for (auto _ : state) {
    void* value = plain_value;
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_ThreadLocalRead);

void BM_PerThreadValueRead(benchmark::State& state) {
  static PerThreadKey key;
  PerThread::CreateKey(&key, nullptr);
  PerThread::Value(key) = &key;
  for (auto _ : state) {
    void* value = PerThread::Value(key);
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_PerThreadValueRead);

}  // namespace
}  // namespace base
