// Varint encoding and parsing against the protocol-buffer library's coded
// streams on the same values: a mix of lengths from 1 to 10 bytes.

#include <benchmark/benchmark.h>
#include <protobuf/io/coded_stream.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "schemas/protobuf.h"
#include "util/coding/varint.h"

namespace pelko {
namespace {

using protobuf::io::CodedInputStream;
using protobuf::io::CodedOutputStream;

// Every run encodes or parses this many values per iteration.
constexpr int kValues = 4096;

// Values whose bit widths spread evenly over 1 to 64 bits, or over 1 to
// `max_bits`.
std::vector<uint64_t> Values(int max_bits) {
  // Fixed seed, so the encoders and parsers see the same values on every run.
  std::mt19937_64 random(42);
  std::vector<uint64_t> values(kValues);
  for (uint64_t& value : values) {
    // Width is 1 to max_bits; shifting right by 64 - bits leaves at most `bits` bits, e.g.
    // max_bits 7 keeps every value below 128, so each encodes as one byte, while 64 gives
    // encodings from 1 to 10 bytes.
    const int bits = 1 + static_cast<int>(random() % max_bits);
    value = random() >> (64 - bits);
  }
  return values;
}

std::string Encoded(const std::vector<uint64_t>& values) {
  std::string bytes;
  for (uint64_t value : values) AppendVarint64(&bytes, value);
  return bytes;
}

void SetCounters(benchmark::State& state, const std::string& bytes) {
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<int64_t>(bytes.size()));
}

void BM_EncodeVarint64(benchmark::State& state) {
  const std::vector<uint64_t> values = Values(static_cast<int>(state.range(0)));
  // A 64-bit varint needs at most 10 bytes, and the encoder writes through a raw pointer, so the
  // buffer holds the worst case for every value.
  std::string buffer(kValues * 10, '\0');
  for (auto _ : state) {
    char* p = buffer.data();
    for (uint64_t value : values) p = EncodeVarint64(p, value);
    // Hiding the end pointer and clobbering memory keeps the compiler from discarding the stores
    // into the buffer.
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  // Encoded runs after the timed loop; its length gives the byte count the encoders produced.
  SetCounters(state, Encoded(values));
}
// 7 bits gives only one-byte varints; 64 gives the full mix of lengths.
BENCHMARK(BM_EncodeVarint64)->Arg(7)->Arg(64);

void BM_EncodeVarint64_CodedOutputStream(benchmark::State& state) {
  const std::vector<uint64_t> values = Values(static_cast<int>(state.range(0)));
  std::string buffer(kValues * 10, '\0');
  for (auto _ : state) {
    auto* p = reinterpret_cast<uint8_t*>(buffer.data());
    for (uint64_t value : values) {
      p = CodedOutputStream::WriteVarint64ToArray(value, p);
    }
    benchmark::DoNotOptimize(p);
    benchmark::ClobberMemory();
  }
  SetCounters(state, Encoded(values));
}
BENCHMARK(BM_EncodeVarint64_CodedOutputStream)->Arg(7)->Arg(64);

void BM_ParseVarint64(benchmark::State& state) {
  const std::vector<uint64_t> values = Values(static_cast<int>(state.range(0)));
  const std::string bytes = Encoded(values);
  for (auto _ : state) {
    const char* p = bytes.data();
    const char* const limit = p + bytes.size();
    uint64_t sum = 0;
    while (p < limit) {
      uint64_t value;
      // A byte below 0x80 has no continuation bit, so it is the whole value and is read inline;
      // longer varints go to ParseVarint64WithLimit, which returns the advanced pointer.
      if (static_cast<uint8_t>(*p) < 0x80) {
        value = static_cast<uint8_t>(*p++);
      } else {
        p = ParseVarint64WithLimit(p, limit, &value);
      }
      // Summing every value keeps the parse results alive against dead-code removal.
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state, bytes);
}
BENCHMARK(BM_ParseVarint64)->Arg(7)->Arg(64);

void BM_ParseVarint64_CodedInputStream(benchmark::State& state) {
  const std::vector<uint64_t> values = Values(static_cast<int>(state.range(0)));
  const std::string bytes = Encoded(values);
  for (auto _ : state) {
    // A fresh stream each iteration starts at the first byte; ReadVarint64 returns false at the
    // end of the bytes, which ends the loop.
    CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                           static_cast<int>(bytes.size()));
    uint64_t sum = 0;
    uint64_t value;
    while (input.ReadVarint64(&value)) sum += value;
    benchmark::DoNotOptimize(sum);
  }
  SetCounters(state, bytes);
}
BENCHMARK(BM_ParseVarint64_CodedInputStream)->Arg(7)->Arg(64);

}  // namespace
}  // namespace pelko
