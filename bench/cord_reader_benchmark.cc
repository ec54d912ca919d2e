// Reading a large fragmented Cord through CordReader, each against abseil's
// own way of doing the same.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "strings/bytestream.h"
#include "strings/cord_reader.h"

namespace {

// 1 MiB in 1 KiB chunks.
const absl::Cord& FragmentedCord() {
  // The static is built on first call, with thread-safe initialisation, and is never deleted, so
  // every benchmark shares one cord that outlives them all.
  static const absl::Cord* const cord = [] {
    std::vector<std::string> pieces;
    for (int i = 0; i < 1024; ++i) {
      // Each 1024-byte piece holds one letter, cycling through a to z.
      pieces.push_back(std::string(1024, static_cast<char>('a' + i % 26)));
    }
    // MakeFragmentedCord keeps the pieces apart, so readers have to walk many chunks instead of
    // one flat buffer.
    return new absl::Cord(absl::MakeFragmentedCord(pieces));
  }();
  return *cord;
}

void SetBytes(benchmark::State& state, const absl::Cord& cord) {
  // Each iteration counts the cord's size, 1024 × 1024 bytes, that is 1 MiB.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(cord.size()));
}

// Baseline.
void BM_CordChunks(benchmark::State& state) {
  const absl::Cord& cord = FragmentedCord();
  for (auto _ : state) {
    // Only each chunk's data pointer is touched, not its bytes, so this measures walking the
    // chunks.
    for (absl::string_view chunk : cord.Chunks()) {
      benchmark::DoNotOptimize(chunk.data());
    }
  }
  SetBytes(state, cord);
}
BENCHMARK(BM_CordChunks);

void BM_CordReaderNext(benchmark::State& state) {
  const absl::Cord& cord = FragmentedCord();
  for (auto _ : state) {
    // The reader is made anew each iteration so it starts at the front of the cord again.
    CordReader reader(cord);
    absl::string_view chunk;
    while (reader.Next(&chunk)) benchmark::DoNotOptimize(chunk.data());
  }
  SetBytes(state, cord);
}
BENCHMARK(BM_CordReaderNext);

void BM_CordReaderPeekSkip(benchmark::State& state) {
  const absl::Cord& cord = FragmentedCord();
  for (auto _ : state) {
    CordReader reader(cord);
    // Peek yields the current chunk, and the loop ends when it yields an empty view.
    for (absl::string_view chunk = reader.Peek(); !chunk.empty();
         chunk = reader.Peek()) {
      benchmark::DoNotOptimize(chunk.data());
      // Skipping the whole peeked size moves the reader to the next chunk.
      reader.Skip(chunk.size());
    }
  }
  SetBytes(state, cord);
}
BENCHMARK(BM_CordReaderPeekSkip);

// Baseline.
void BM_AbslCopyCordToString(benchmark::State& state) {
  const absl::Cord& cord = FragmentedCord();
  // out lives outside the loop so later iterations reuse its capacity.
  std::string out;
  for (auto _ : state) {
    absl::CopyCordToString(cord, &out);
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, cord);
}
BENCHMARK(BM_AbslCopyCordToString);

void BM_CordReaderCopyToString(benchmark::State& state) {
  const absl::Cord& cord = FragmentedCord();
  std::string out;
  for (auto _ : state) {
    // Clearing first leaves out with one copy of the cord, matching what CopyCordToString
    // produces.
    out.clear();
    CordReader reader(cord);
    strings::StringByteSink sink(&out);
    // Asking for cord.size() bytes copies the entire cord.
    reader.CopyTo(&sink, cord.size());
    benchmark::DoNotOptimize(out.data());
  }
  SetBytes(state, cord);
}
BENCHMARK(BM_CordReaderCopyToString);

}  // namespace
