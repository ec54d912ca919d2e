// The replace with exclusions, against the pattern library's own global
// replace over the same text (with an exclusion that never matches, so both
// do the same replacements).

#include <benchmark/benchmark.h>

#include <string>

#include "re2/re2.h"
#include "util/regexp/re2/re2.h"

namespace {

std::string Text() {
  std::string text;
  for (int i = 0; i < 200; ++i) {
    text += "item " + std::to_string(i * 37) + " costs " +
            std::to_string(i * 991 % 1000) + " units; ";
  }
  return text;
}

// Baseline.
void BM_Re2GlobalReplace(benchmark::State& state) {
  const std::string text = Text();
  const RE2 pattern("([0-9]+)");
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(RE2::GlobalReplace(&copy, pattern, "<\\1>"));
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_Re2GlobalReplace);

void BM_GlobalReplaceSkippingExclusions(benchmark::State& state) {
  const std::string text = Text();
  const RE2 pattern("([0-9]+)");
  const RE2 exclusion("x");
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(
        GlobalReplaceSkippingExclusions(&copy, pattern, exclusion, "<\\1>"));
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_GlobalReplaceSkippingExclusions);

}  // namespace
