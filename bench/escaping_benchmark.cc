// C-style unescaping and unpadded Base64, each against abseil's counterpart.

#include <benchmark/benchmark.h>

#include <string>

#include "absl/strings/escaping.h"
#include "strings/escaping.h"

namespace {

// A schema default value: mostly plain text with escapes of every kind.
std::string EscapedText() {
  std::string text;
  for (int i = 0; i < 64; ++i) {
    text += R"(plain words here\n\tquote \"x\" octal \101\102 hex \x41 )"
            R"(code \u00e9 wide \U0001F600 end\\ )";
  }
  return text;
}

std::string BinaryBytes() {
  std::string bytes(4096, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // 131 is odd, so i × 131 + 7 taken mod 256 hits each byte value once in every 256 bytes: i = 0
    // gives 7 and i = 1 gives 138. The 4096 bytes hold 16 such blocks.
    bytes[i] = static_cast<char>(i * 131 + 7);
  }
  return bytes;
}

// Baseline.
void BM_AbslCUnescape(benchmark::State& state) {
  const std::string text = EscapedText();
  std::string out;
  for (auto _ : state) {
    // The success result and the output are both kept alive so neither call can be dropped.
    benchmark::DoNotOptimize(absl::CUnescape(text, &out));
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput is counted on the escaped input, not on the shorter output.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_AbslCUnescape);

void BM_CUnescapeString(benchmark::State& state) {
  const std::string text = EscapedText();
  std::string out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CUnescapeString(text, &out));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CUnescapeString);

// Baseline.
void BM_AbslBase64Escape(benchmark::State& state) {
  const std::string bytes = BinaryBytes();
  std::string out;
  for (auto _ : state) {
    // 4096 leaves a remainder of 1 when divided by 3, so the last group is partial. Padded output
    // is 4 × 1366 = 5464 characters, against 5462 without padding.
    absl::Base64Escape(bytes, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_AbslBase64Escape);

void BM_Base64EscapeUnpadded(benchmark::State& state) {
  const std::string bytes = BinaryBytes();
  std::string out;
  for (auto _ : state) {
    Base64EscapeUnpadded(bytes, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_Base64EscapeUnpadded);

}  // namespace
