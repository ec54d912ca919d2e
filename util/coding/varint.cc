#include "util/coding/varint.h"

#include <cstddef>

#include "absl/numeric/int128.h"

namespace {

constexpr int kMaxVarint32Bytes = 5;
constexpr int kMaxVarint64Bytes = 10;
constexpr int kMaxVarint128Bytes = 19;  // two-value varints of 64-bit pairs

// The largest last byte of a varint of each width: the value bits it may
// still carry (32 - 28, 64 - 63, 128 - 126).
constexpr uint8_t kLastByteBound32 = 15;
constexpr uint8_t kLastByteBound64 = 1;
constexpr uint8_t kLastByteBound128 = 3;

template <typename Value>
void Append(std::string* s, Value value) {
  char buffer[kMaxVarint128Bytes];
  s->append(buffer, varint_internal::Encode(buffer, value) - buffer);
}

// Reads a varint of at most `max_bytes` bytes from the `available` bytes at
// `p`, the last of which may be at most `last_bound`. Returns the position
// after it, or null.
template <typename Value>
const char* Decode(const char* p, std::ptrdiff_t available, int max_bytes,
                   uint8_t last_bound, Value* value) {
  const auto* in = reinterpret_cast<const uint8_t*>(p);
  Value result = 0;
  for (int i = 0; i < max_bytes; ++i) {
    if (i >= available) return nullptr;
    const uint8_t byte = in[i];
    if (i == max_bytes - 1 && byte > last_bound) return nullptr;
    result |= static_cast<Value>(byte & 0x7F) << (7 * i);
    if (byte < 0x80) {
      *value = result;
      return p + i + 1;
    }
  }
  return nullptr;  // not reached: the last byte is below its bound
}

// Nibble k of `value` into the low half of byte k.
uint64_t SpreadNibbles(uint32_t value) {
  uint64_t x = value;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFu;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFu;
  x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return x;
}

// The low half of byte k of `x` into nibble k.
uint32_t GatherNibbles(uint64_t x) {
  x &= 0x0F0F0F0F0F0F0F0Fu;
  x = (x | (x >> 4)) & 0x00FF00FF00FF00FFu;
  x = (x | (x >> 8)) & 0x0000FFFF0000FFFFu;
  x = (x | (x >> 16)) & 0x00000000FFFFFFFFu;
  return static_cast<uint32_t>(x);
}

uint64_t Interleave(uint32_t a, uint32_t b) {
  return SpreadNibbles(a) | (SpreadNibbles(b) << 4);
}

void Deinterleave(uint64_t merged, uint32_t* a, uint32_t* b) {
  *a = GatherNibbles(merged);
  *b = GatherNibbles(merged >> 4);
}

// The low 32 bits of the pair merge into the low 64 bits, the high ones
// into the high 64 bits.
absl::uint128 Interleave64(uint64_t a, uint64_t b) {
  return absl::MakeUint128(
      Interleave(a >> 32, b >> 32),
      Interleave(static_cast<uint32_t>(a), static_cast<uint32_t>(b)));
}

void Deinterleave64(absl::uint128 merged, uint64_t* a, uint64_t* b) {
  uint32_t a_low, b_low, a_high, b_high;
  Deinterleave(absl::Uint128Low64(merged), &a_low, &b_low);
  Deinterleave(absl::Uint128High64(merged), &a_high, &b_high);
  *a = (uint64_t{a_high} << 32) | a_low;
  *b = (uint64_t{b_high} << 32) | b_low;
}

// `available` bytes at `p` may be read.
const char* ParseTwo32(const char* p, std::ptrdiff_t available, uint32_t* a,
                       uint32_t* b) {
  uint64_t merged;
  p = Decode(p, available, kMaxVarint64Bytes, kLastByteBound64, &merged);
  if (p != nullptr) Deinterleave(merged, a, b);
  return p;
}

const char* ParseTwo64(const char* p, std::ptrdiff_t available, uint64_t* a,
                       uint64_t* b) {
  absl::uint128 merged;
  p = Decode(p, available, kMaxVarint128Bytes, kLastByteBound128, &merged);
  if (p != nullptr) Deinterleave64(merged, a, b);
  return p;
}

// The first byte of a varint of at most `max_bytes` ending before `p`.
const char* SkipBackward(const char* p, const char* base, int max_bytes) {
  const auto* const start = reinterpret_cast<const uint8_t*>(base);
  const auto* first = reinterpret_cast<const uint8_t*>(p);
  if (first == start || (first[-1] & 0x80) != 0) return nullptr;
  --first;
  int continued = 0;
  while (first > start && (first[-1] & 0x80) != 0 &&
         continued < max_bytes - 1) {
    --first;
    ++continued;
  }
  if (continued == max_bytes - 1 && first > start && (first[-1] & 0x80) != 0) {
    return nullptr;  // longer than a varint may be
  }
  return reinterpret_cast<const char*>(first);
}

// Reads the varint that ends before `p`, as SkipBackward finds it: returns
// its first byte, or null.
template <typename Value>
const char* ParseBackward(const char* p, const char* base, int max_bytes,
                          uint8_t last_bound, Value* value) {
  const char* first = SkipBackward(p, base, max_bytes);
  if (first == nullptr) return nullptr;
  // The bytes up to `p` are known to hold the whole varint.
  return Decode(first, p - first, max_bytes, last_bound, value) != nullptr
             ? first
             : nullptr;
}

}  // namespace

void AppendVarint32(std::string* s, uint32_t value) {
  const size_t old_size = s->size();
  s->resize(old_size + VarintLength32(value));
  EncodeVarint32(&(*s)[old_size], value);
}

void AppendVarint64(std::string* s, uint64_t value) {
  const size_t old_size = s->size();
  s->resize(old_size + VarintLength64(value));
  EncodeVarint64(&(*s)[old_size], value);
}

void AppendTwoVarint32(std::string* s, uint32_t a, uint32_t b) {
  Append(s, Interleave(a, b));
}

void AppendTwoVarint64(std::string* s, uint64_t a, uint64_t b) {
  Append(s, Interleave64(a, b));
}

const char* ParseVarint32Slow(const char* p, uint32_t* value) {
  return Decode(p, kMaxVarint32Bytes, kMaxVarint32Bytes, kLastByteBound32,
                value);
}

const char* ParseVarint64Slow(const char* p, uint64_t* value) {
  return Decode(p, kMaxVarint64Bytes, kMaxVarint64Bytes, kLastByteBound64,
                value);
}

std::pair<const char*, uint64_t> ParseVarint64Slow(const char* p) {
  uint64_t value = 0;
  p = ParseVarint64Slow(p, &value);
  return {p, p != nullptr ? value : 0};
}

const char* ParseVarint64WithLimit(const char* p, const char* limit,
                                   uint64_t* value) {
  return Decode(p, limit - p, kMaxVarint64Bytes, kLastByteBound64, value);
}

const char* ParseTwoVarint32(const char* p, uint32_t* a, uint32_t* b) {
  return ParseTwo32(p, kMaxVarint64Bytes, a, b);
}

const char* ParseTwoVarint32WithLimit(const char* p, const char* limit,
                                      uint32_t* a, uint32_t* b) {
  return ParseTwo32(p, limit - p, a, b);
}

const char* ParseTwoVarint64(const char* p, uint64_t* a, uint64_t* b) {
  return ParseTwo64(p, kMaxVarint128Bytes, a, b);
}

const char* ParseTwoVarint64WithLimit(const char* p, const char* limit,
                                      uint64_t* a, uint64_t* b) {
  return ParseTwo64(p, limit - p, a, b);
}

const char* SkipVarint32Backward(const char* p, const char* base) {
  return SkipBackward(p, base, kMaxVarint32Bytes);
}

const char* SkipVarint64Backward(const char* p, const char* base) {
  return SkipBackward(p, base, kMaxVarint64Bytes);
}

const char* ParseVarint32Backward(const char* p, const char* base,
                                  uint32_t* value) {
  return ParseBackward(p, base, kMaxVarint32Bytes, kLastByteBound32, value);
}

const char* ParseVarint64Backward(const char* p, const char* base,
                                  uint64_t* value) {
  return ParseBackward(p, base, kMaxVarint64Bytes, kLastByteBound64, value);
}
