// The cost of a log statement that its file's level filters out, and of
// formatting an emitted line, each against its floor.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "client/base/logger.h"
#include "client/base/logging.h"
#include "client/base/redaction.h"

namespace pelko {
namespace {

constexpr char kMessage[] =
    "GET https://example.invalid/v1/items?client_id=1234.apps&"
    "access_token=ya29.a0AfH6SMBx7Q&fields=id Authorization: Bearer abc.def";

// Baseline: the hot path's floor, one atomic load and one compare.
void BM_BareAtomicLoadAndCompare(benchmark::State& state) {
  static std::atomic<std::int32_t> cell{1};
  std::int64_t value = 0;
  for (auto _ : state) {
    if (cell.load(std::memory_order_relaxed) <= 0) ++value;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_BareAtomicLoadAndCompare);

void BM_DisabledLogStatement(benchmark::State& state) {
  SetGlobalLogLevel(LogLevel::INFO);
  std::int64_t value = 0;
  for (auto _ : state) {
    PELKO_LOG(FINE) << "value " << ++value;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_DisabledLogStatement);

// Baseline: the redaction alone (one RE2 replace), over the text of the line
// that BM_FormatLine builds.
void BM_RedactCredentials(benchmark::State& state) {
  const std::string line =
      std::string("[4312:NonPelkoThread][push] http_client.cc:128:Execute ") +
      kMessage;
  for (auto _ : state) {
    std::string text = line;
    benchmark::DoNotOptimize(RedactCredentials(&text));
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_RedactCredentials);

void BM_FormatLine(benchmark::State& state) {
  const Location location{"Execute", "http_client.cc", 128};
  const std::string subsystem = "push";
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        Logger::FormatLine(location, &subsystem, kMessage));
  }
}
BENCHMARK(BM_FormatLine);

}  // namespace
}  // namespace pelko
