// Posting a task through the executor contract and running it at once,
// against calling the closure directly. Also counts the heap allocations of
// a post: the wrapped task is meant to cost exactly one.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "client/base/task_executor.h"

namespace {

int allocations = 0;  // the benchmarks run on one thread

}  // namespace

// Out of line, so that the compiler does not pair the malloc and free inside
// with the new and delete expressions it inlines them into.
__attribute__((noinline)) void* operator new(std::size_t size) {
  ++allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* memory) noexcept {
  std::free(memory);
}
__attribute__((noinline)) void operator delete(void* memory,
                                               std::size_t) noexcept {
  std::free(memory);
}

namespace pelko {
namespace {

// Runs every closure inside ScheduleWork.
class InlineExecutor : public TaskExecutor {
 public:
  void ScheduleWork(absl::Duration, const Location&,
                    std::function<void()> closure) override {
    closure();
  }
};

void ReportAllocationsPerIteration(benchmark::State& state, int before) {
  state.counters["allocations"] = benchmark::Counter(
      allocations - before, benchmark::Counter::kAvgIterations);
}

void BM_PostTaskOnInlineExecutor(benchmark::State& state) {
  InlineExecutor executor;
  int runs = 0;
  const int before = allocations;
  for (auto _ : state) {
    executor.PostTask(PELKO_HERE, [&runs] { ++runs; });
  }
  ReportAllocationsPerIteration(state, before);
  benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_PostTaskOnInlineExecutor);

// Baseline: the same closure, called in place.
void BM_CallClosureDirectly(benchmark::State& state) {
  int runs = 0;
  const auto closure = [&runs] { ++runs; };
  const int before = allocations;
  for (auto _ : state) {
    closure();
    benchmark::ClobberMemory();
  }
  ReportAllocationsPerIteration(state, before);
  benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_CallClosureDirectly);

}  // namespace
}  // namespace pelko
