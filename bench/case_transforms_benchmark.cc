// Case folding and lowercasing of UTF-8 against ICU's case mapping of UTF-8
// on the same texts: mixed-case ASCII, and CJK text with nothing to change.

#include <benchmark/benchmark.h>
#include <unicode/ucasemap.h>

#include <memory>
#include <string>

#include "util/utf8/internal/utf8_transforms.h"

namespace pelko {
namespace {

// These enumerators are the benchmark argument; MakeText picks the repeated unit from them as 0 or
// 1.
enum Text { kAscii, kCjk };

// Repeats one unit until the text reaches at least 64 KiB, so it can overshoot by less than one
// unit. Both kinds are built the same way so their byte counts are comparable.
std::string MakeText(int kind) {
  const char* unit = kind == kAscii ? "The Quick Brown Fox Jumps Over THE Dog. "
                                    : "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"
                                      "\xE4\xB8\xAD\xE6\x96\x87";
  std::string text;
  while (text.size() < 64 * 1024) text += unit;
  return text;
}

using OurTransform = void (*)(const char*, int32_t, char*, int32_t, int32_t*,
                              int32_t*);

// Wraps FoldCaseUTF8 in the shared OurTransform signature so RunOurs can take either transform
// through one function pointer.
void FoldCase(const char* source, int32_t length, char* destination,
              int32_t capacity, int32_t* consumed, int32_t* written) {
  FoldCaseUTF8(source, length, destination, capacity, consumed, written);
}

// LowerCaseUTF8 takes one more trailing argument, passed as nullptr here, so the wrapper is needed
// to fit OurTransform.
void LowerCase(const char* source, int32_t length, char* destination,
               int32_t capacity, int32_t* consumed, int32_t* written) {
  LowerCaseUTF8(source, length, destination, capacity, consumed, written,
                nullptr);
}

void RunOurs(benchmark::State& state, OurTransform transform) {
  const std::string text = MakeText(static_cast<int>(state.range(0)));
  // Output is twice the input size, allocated once outside the loop and reused by every iteration,
  // so the timed loop does not allocate it.
  std::string output(text.size() * 2, '\0');
  for (auto _ : state) {
    // consumed and written are filled by the transform; only written is kept alive.
    int32_t consumed, written;
    transform(text.data(), static_cast<int32_t>(text.size()), output.data(),
              static_cast<int32_t>(output.size()), &consumed, &written);
    benchmark::DoNotOptimize(written);
  }
  // Throughput is counted on input bytes, not on the output written.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

using IcuTransform = int32_t (*)(const UCaseMap*, char*, int32_t, const char*,
                                 int32_t, UErrorCode*);

void RunIcu(benchmark::State& state, IcuTransform transform) {
  const std::string text = MakeText(static_cast<int>(state.range(0)));
  std::string output(text.size() * 2, '\0');
  UErrorCode status = U_ZERO_ERROR;
  // The unique_ptr uses ucasemap_close as its deleter, so the map is closed on every return from
  // this function.
  std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(
      ucasemap_open("", U_FOLD_CASE_DEFAULT, &status), ucasemap_close);
  for (auto _ : state) {
    // ICU functions do nothing when handed a status that already holds a failure, so it is reset
    // before each call.
    status = U_ZERO_ERROR;
    // The ICU call returns the output length, which is kept alive in place of the transformed
    // bytes.
    benchmark::DoNotOptimize(
        transform(map.get(), output.data(), static_cast<int32_t>(output.size()),
                  text.data(), static_cast<int32_t>(text.size()), &status));
  }
  // The status checked is the one left by the final iteration; a failure marks the run as an
  // error, labelled with ICU's name for the code.
  if (U_FAILURE(status)) state.SkipWithError(u_errorName(status));
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(text.size()));
}

void BM_FoldCaseUTF8(benchmark::State& state) { RunOurs(state, FoldCase); }
void BM_FoldCaseUTF8_Icu(benchmark::State& state) {
  RunIcu(state, ucasemap_utf8FoldCase);
}
void BM_LowerCaseUTF8(benchmark::State& state) { RunOurs(state, LowerCase); }
void BM_LowerCaseUTF8_Icu(benchmark::State& state) {
  RunIcu(state, ucasemap_utf8ToLower);
}

// Every benchmark runs once per text kind, reported as text:0 for ASCII and text:1 for CJK.
BENCHMARK(BM_FoldCaseUTF8)->Arg(kAscii)->Arg(kCjk)->ArgName("text");
BENCHMARK(BM_FoldCaseUTF8_Icu)->Arg(kAscii)->Arg(kCjk)->ArgName("text");
BENCHMARK(BM_LowerCaseUTF8)->Arg(kAscii)->Arg(kCjk)->ArgName("text");
BENCHMARK(BM_LowerCaseUTF8_Icu)->Arg(kAscii)->Arg(kCjk)->ArgName("text");

}  // namespace
}  // namespace pelko
