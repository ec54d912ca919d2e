// Finding every occurrence of a fixed pattern, against the standard
// library's Boyer-Moore-Horspool searcher.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "strings/faststringmatcher.h"

namespace {

// About 64 KiB of varied text with the pattern now and then.
std::string Haystack(const std::string& pattern) {
  // A fixed seed makes the text the same on every run and in both benchmarks.
  std::string text;
  std::uint32_t seed = 12345;
  // Building stops once the text reaches 64 KiB, so it can run over by one word plus the pattern.
  while (text.size() < 65536) {
    // The state is unsigned 32-bit, so the multiply-add wraps modulo 2^32 without undefined
    // behaviour.
    seed = seed * 1103515245 + 12345;
    // (seed >> 16) % 9 lies in 0 to 8, so words are 2 to 10 letters long.
    const int word_length = 2 + static_cast<int>((seed >> 16) % 9);
    for (int i = 0; i < word_length; ++i) {
      seed = seed * 1103515245 + 12345;
      text.push_back(static_cast<char>('a' + (seed >> 16) % 26));
    }
    text.push_back(' ');
    // The pattern follows a word's trailing space when this test passes, roughly once in 97 words.
    if ((seed >> 8) % 97 == 0) text += pattern;
  }
  return text;
}

const std::string& Pattern(std::int64_t length) {
  // range(0) indexes these three patterns, of 6, 22 and 69 bytes; DenseRange(0, 2) supplies
  // exactly the indexes 0, 1 and 2.
  static const std::string patterns[] = {"needle", "the hidden needle text",
                                         std::string(64, 'n') + "eedle"};
  return patterns[length];
}

// Baseline: every occurrence, restarting one byte past each.
void BM_StdBoyerMooreHorspool(benchmark::State& state) {
  const std::string& pattern = Pattern(state.range(0));
  const std::string text = Haystack(pattern);
  // The searcher's tables are built once, outside the timed loop.
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(),
                                                    pattern.end());
  for (auto _ : state) {
    std::vector<const char*> matches;
    auto from = text.begin();
    while (true) {
      const auto found = std::search(from, text.end(), searcher);
      if (found == text.end()) break;
      matches.push_back(&*found);
      // Stepping one byte past each hit, not past the whole match, also finds overlapping
      // occurrences.
      from = found + 1;
    }
    benchmark::DoNotOptimize(matches.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StdBoyerMooreHorspool)->DenseRange(0, 2);

void BM_FastStringMatcherFindAll(benchmark::State& state) {
  const std::string& pattern = Pattern(state.range(0));
  const std::string text = Haystack(pattern);
  // The matcher is built once, outside the timed loop, just as the searcher is.
  const FastStringMatcher matcher(pattern);
  for (auto _ : state) {
    // rest is passed by pointer, so it is reset to the whole text every iteration.
    std::string_view rest = text;
    std::vector<const char*> matches = matcher.FindAll(&rest);
    benchmark::DoNotOptimize(matches.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FastStringMatcherFindAll)->DenseRange(0, 2);

}  // namespace
