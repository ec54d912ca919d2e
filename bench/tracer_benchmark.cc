// The cost of a task's span: untraced (no tracer, the host's case) as the
// baseline, then recorded by a recorder that keeps nothing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "client/base/location.h"
#include "client/base/tracer.h"

namespace pelko {
namespace {

class DiscardingRecorder : public TraceRecorder {
 public:
  void RecordTraceEvent(const TraceEvent& event) override {
    benchmark::DoNotOptimize(event.id());
  }
  void BeginFieldEvent(FieldEvent, std::uint64_t) override {}
  void EndFieldEvent(FieldEvent, bool, std::uint64_t) override {}
};

void BM_TaskTraceWithoutTracerBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::shared_ptr<TraceImpl> trace =
        CreateTaskTrace(nullptr, PELKO_HERE, "RunTask", {});
    benchmark::DoNotOptimize(trace);
  }
}
BENCHMARK(BM_TaskTraceWithoutTracerBaseline);

void BM_TaskTraceRecorded(benchmark::State& state) {
  const auto recorder = std::make_shared<DiscardingRecorder>();
  Tracer tracer(recorder);
  tracer.UpdateEnabled();
  for (auto _ : state) {
    std::shared_ptr<TraceImpl> trace =
        CreateTaskTrace(&tracer, PELKO_HERE, "RunTask", {});
    benchmark::DoNotOptimize(trace);
  }
}
BENCHMARK(BM_TaskTraceRecorded);

}  // namespace
}  // namespace pelko
