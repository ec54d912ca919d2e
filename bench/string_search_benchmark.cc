// Case-insensitive substring search, against the C library's strcasestr.

#include <benchmark/benchmark.h>
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "strings/util.h"

namespace {

// About 64 KiB of mixed-case words, the needle (in another case) at the end.
std::string Haystack(const std::string& needle) {
  // Words take 2 to 10 letters: (seed >> 16) % 9 gives 0 to 8, plus 2.
  std::string text;
  std::uint32_t seed = 12345;
  while (text.size() < 65536) {
    seed = seed * 1103515245 + 12345;
    const int length = 2 + static_cast<int>((seed >> 16) % 9);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      // Bit 20 of the seed picks the lower or upper alphabet, so letters mix case at random.
      const char base = (seed >> 20) % 2 ? 'a' : 'A';
      text.push_back(static_cast<char>(base + (seed >> 16) % 26));
    }
    text.push_back(' ');
  }
  // Flipping bit 0x20 turns each ASCII letter of the needle into its other case, so a
  // case-sensitive search would miss this copy.
  for (char c : needle) text.push_back(static_cast<char>(c ^ 0x20));
  return text;
}

// The benchmark argument indexes this array, so only 0 (short needle) and 1 (long needle) are
// valid.
const std::string& Needle(std::int64_t which) {
  static const std::string needles[] = {"needle", "the hidden needle text"};
  return needles[which];
}

void BM_Strcasestr(benchmark::State& state) {
  const std::string& needle = Needle(state.range(0));
  // Built per run because the needle is appended, leaving about 64 KiB of words to scan before the
  // planted copy.
  const std::string text = Haystack(needle);
  for (auto _ : state) {
    benchmark::DoNotOptimize(strcasestr(text.c_str(), needle.c_str()));
  }
  // Throughput counts the whole haystack per iteration, including the appended needle.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Strcasestr)->Arg(0)->Arg(1);

void BM_FindSubstringIgnoreCase(benchmark::State& state) {
  const std::string& needle = Needle(state.range(0));
  const std::string text = Haystack(needle);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        FindSubstringIgnoreCase(text.c_str(), needle.c_str()));
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_FindSubstringIgnoreCase)->Arg(0)->Arg(1);

}  // namespace
