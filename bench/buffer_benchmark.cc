// Buffer as a serialisation target and as an append-only byte array, each
// against std::string doing the same work.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "apps/haldo/pelko/client/proto/trace_event.pb.h"
#include "client/base/buffer.h"

namespace pelko {
namespace {

// Each argument adds a key "key0", "key1" and so on and a 40-byte value, so the serialised size
// grows by more than 40 bytes per argument; at 4096 arguments that is over 160 KiB.
TraceEvent EventWithArguments(int count) {
  TraceEvent event;
  event.set_type(TraceEvent::BEGIN);
  event.set_id(1);
  event.set_name("RunTask");
  for (int i = 0; i < count; ++i) {
    TraceEventArgument* argument = event.add_arg();
    argument->set_key("key" + std::to_string(i));
    argument->set_value(std::string(40, 'v'));
  }
  return event;
}

void BM_SerializeToBuffer(benchmark::State& state) {
  // The event is built once, outside the timed loop, so only serialisation is measured.
  const TraceEvent event = EventWithArguments(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A fresh Buffer each iteration makes every run include growth from empty; compare
    // BM_SerializeToReservedBuffer.
    Buffer buffer;
    // The Buffer is passed as the zero-copy output stream. The Partial variant skips protobuf's
    // check that required fields are set.
    event.SerializePartialToZeroCopyStream(&buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Bytes per iteration come from ByteSizeLong, not from what the Buffer holds, so all three
  // serialise benchmarks share one denominator.
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(event.ByteSizeLong()));
}
// With the default multiplier of 8 this runs 1, 8, 64, 512 and 4096 arguments.
BENCHMARK(BM_SerializeToBuffer)->Range(1, 1 << 12);

// Sized up front, the serialiser gets all its room from one Next.
void BM_SerializeToReservedBuffer(benchmark::State& state) {
  const TraceEvent event = EventWithArguments(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Buffer buffer;
    buffer.Reserve(static_cast<int64_t>(event.ByteSizeLong()));
    event.SerializePartialToZeroCopyStream(&buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(event.ByteSizeLong()));
}
BENCHMARK(BM_SerializeToReservedBuffer)->Range(1, 1 << 12);

void BM_SerializeToStringBaseline(benchmark::State& state) {
  const TraceEvent event = EventWithArguments(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The baseline string also starts empty each iteration and is sized by
    // SerializePartialToString itself.
    std::string text;
    event.SerializePartialToString(&text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(event.ByteSizeLong()));
}
BENCHMARK(BM_SerializeToStringBaseline)->Range(1, 1 << 12);

constexpr char kChunk[] = "0123456789abcdef0123456789abcdef";
// sizeof counts the terminating NUL, so subtracting one gives the 32 visible characters.
constexpr int64_t kChunkSize = sizeof(kChunk) - 1;

void BM_BufferAppend(benchmark::State& state) {
  for (auto _ : state) {
    Buffer buffer;
    // range(0) is the number of appends: 8, 64, 512, 4096 or 16384, that is 256 bytes up to 512
    // KiB per iteration.
    for (int64_t i = 0; i < state.range(0); ++i) {
      buffer.Append(kChunk, kChunkSize);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // For 16384 appends this counts 16384 × 32 = 524288 bytes per iteration.
  state.SetBytesProcessed(state.iterations() * state.range(0) * kChunkSize);
}
BENCHMARK(BM_BufferAppend)->Range(8, 1 << 14);

void BM_StringAppendBaseline(benchmark::State& state) {
  for (auto _ : state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) {
      // This is the same append loop, so the two differ only in the container.
      text.append(kChunk, kChunkSize);
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kChunkSize);
}
BENCHMARK(BM_StringAppendBaseline)->Range(8, 1 << 14);

}  // namespace
}  // namespace pelko
