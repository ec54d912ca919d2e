// Structural UTF-8 validity against the protocol-buffer library's own
// validator on the same texts: ASCII, CJK, and ASCII with a few accented
// letters.

#include <benchmark/benchmark.h>
#include <protobuf/stubs/common.h>

#include <string>

#include "schemas/protobuf.h"
#include "util/utf8/internal/unilib.h"

namespace pelko {
namespace {

// The enumerators are passed as the first benchmark argument and select the unit in MakeText.
enum Text { kAscii, kCjk, kMostlyAscii };

// Repeats the unit until the text holds at least `size` bytes, so it can overshoot: size 64 with
// the 27-byte ASCII unit gives 27, 54, then 81 bytes.
std::string MakeText(int kind, int size) {
  // Any kind other than kAscii or kCjk falls through to the mostly-ASCII unit.
  const char* unit = kind == kAscii ? "The quick brown fox jumps. "
                     : kind == kCjk ? "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
                                      "\xE4\xB8\xAD\xE6\x96\x87"
                                    : "Caf\xC3\xA9 cr\xC3\xA8me, na\xC3\xAFve "
                                      "plain words here. ";
  std::string text;
  while (static_cast<int>(text.size()) < size) text += unit;
  return text;
}

void SetCounters(benchmark::State& state, const std::string& text) {
  // Uses the text's actual length rather than the requested size, since MakeText overshoots.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

void BM_IsStructurallyValidUTF8(benchmark::State& state) {
  const std::string text = MakeText(static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(1)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsStructurallyValidUTF8(text));
  }
  SetCounters(state, text);
}

void BM_IsStructurallyValidUTF8_Protobuf(benchmark::State& state) {
  const std::string text = MakeText(static_cast<int>(state.range(0)),
                                    static_cast<int>(state.range(1)));
  for (auto _ : state) {
    // The validator takes an int length; the largest text, about 1 MiB plus one unit, fits.
    benchmark::DoNotOptimize(protobuf::internal::IsStructurallyValidUTF8(
        text.data(), static_cast<int>(text.size())));
  }
  SetCounters(state, text);
}

// Three kinds times three sizes register nine runs; the names label the two arguments in the
// output.
void TextArguments(benchmark::internal::Benchmark* benchmark) {
  for (int kind : {kAscii, kCjk, kMostlyAscii}) {
    for (int size : {64, 4096, 1 << 20}) benchmark->Args({kind, size});
  }
  benchmark->ArgNames({"text", "bytes"});
}

// Both validators get the same grid, so their rows pair up one to one.
BENCHMARK(BM_IsStructurallyValidUTF8)->Apply(TextArguments);
BENCHMARK(BM_IsStructurallyValidUTF8_Protobuf)->Apply(TextArguments);

}  // namespace
}  // namespace pelko
