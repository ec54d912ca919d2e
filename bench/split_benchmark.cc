// Splitting comma-separated text into strings with backslash escapes,
// against abseil's splitter by a character (which knows no escapes).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/str_split.h"
#include "strings/split.h"

namespace {

// About 64 KiB of comma-separated words of 2 to 10 letters; with
// `escapes`, every 16th word holds an escaped comma.
std::string CommaSeparatedText(bool escapes) {
  std::string text;
  std::uint32_t seed = 12345;
  for (int word = 0; text.size() < 65536; ++word) {
    seed = seed * 1103515245 + 12345;
    const int length = 2 + static_cast<int>((seed >> 16) % 9);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      text.push_back(static_cast<char>('a' + (seed >> 16) % 26));
    }
    if (escapes && word % 16 == 0) text += "\\,x";
    text.push_back(',');
  }
  return text;
}

void BM_AbslStrSplitByChar(benchmark::State& state) {
  const std::string text = CommaSeparatedText(false);
  for (auto _ : state) {
    std::vector<std::string> tokens =
        absl::StrSplit(text, ',', absl::SkipEmpty());
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_AbslStrSplitByChar);

void BM_SplitEscaped(benchmark::State& state) {
  const std::string text = CommaSeparatedText(state.range(0) != 0);
  for (auto _ : state) {
    std::vector<std::string> tokens;
    SplitEscaped(text, ',', &tokens);
    benchmark::DoNotOptimize(tokens.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
// 0: no escapes, the same text as the baseline; 1: some escaped commas.
BENCHMARK(BM_SplitEscaped)->Arg(0)->Arg(1);

}  // namespace
