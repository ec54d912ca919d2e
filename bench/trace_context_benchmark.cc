// Reading the current trace context, against a thread_local pointer read.

#include <benchmark/benchmark.h>

#include "base/trace_context.h"

namespace base {
namespace {

thread_local TraceContext* plain_context = nullptr;

// Baseline: a thread_local pointer.
void BM_ThreadLocalPointerRead(benchmark::State& state) {
  TraceContext context;
  plain_context = &context;
  for (auto _ : state) {
    TraceContext* current = plain_context;
    benchmark::DoNotOptimize(current);
  }
  plain_context = nullptr;
}
BENCHMARK(BM_ThreadLocalPointerRead);

void BM_CurrentTraceContext(benchmark::State& state) {
  TraceContext::Current();
  for (auto _ : state) {
    TraceContext* current = TraceContext::Current();
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_CurrentTraceContext);

}  // namespace
}  // namespace base
