/*
 * Set-bit counts over byte strings come from a 256-entry table of per-byte counts built at compile
 * time. The logarithms and zero counts use shift-and-test binary searches, and the 64- and 128-bit
 * forms split the value into halves and defer to the 32-bit ones.
 */
#include "util/bits.h"

namespace {

// The number of set bits of each byte value.
constexpr auto kOnesInByte = [] {
  // A function cannot return a raw array, so the table is wrapped in a struct.
  struct Table {
    std::uint8_t counts[256];
  } table = {};
  // Each entry adds the value's low bit to the count already stored for the value shifted right,
  // which is filled in since i / 2 < i; entry 0 stays 0. Example: counts[6] = 0 + counts[3] = 2.
  for (int i = 0; i < 256; ++i) {
    table.counts[i] = static_cast<std::uint8_t>((i & 1) + table.counts[i / 2]);
  }
  return table;
}();

std::uint32_t Ones(std::uint8_t byte) { return kOnesInByte.counts[byte]; }

}  // namespace

std::uint32_t Bits::CountOnesInBytes(const void* bytes, int length) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  std::uint32_t count = 0;
  int i = 0;
  // Four bytes per step, then the last 0 to 3 singly; a length of 0 or less skips both loops.
  for (; i + 4 <= length; i += 4) {
    count += Ones(p[i]) + Ones(p[i + 1]) + Ones(p[i + 2]) + Ones(p[i + 3]);
  }
  for (; i < length; ++i) count += Ones(p[i]);
  return count;
}

std::uint32_t Bits::BitDifference(const void* a, const void* b, int length) {
  const auto* pa = static_cast<const std::uint8_t*>(a);
  const auto* pb = static_cast<const std::uint8_t*>(b);
  std::uint32_t count = 0;
  int i = 0;
  for (; i + 2 <= length; i += 2) {
    count += Ones(pa[i] ^ pb[i]) + Ones(pa[i + 1] ^ pb[i + 1]);
  }
  for (; i < length; ++i) count += Ones(pa[i] ^ pb[i]);
  return count;
}

int Bits::CappedBitDifference(const void* a, const void* b, int length,
                              int cap) {
  if (cap < 0) return 0;
  const auto* pa = static_cast<const std::uint8_t*>(a);
  const auto* pb = static_cast<const std::uint8_t*>(b);
  int count = 0;
  // Whole bytes are added, so the result can pass the cap by up to 7: with cap 10 and fully
  // differing bytes, 8 is within it, the next byte makes 16 and the loop stops.
  for (int i = 0; i < length && count <= cap; ++i) {
    count += static_cast<int>(Ones(pa[i] ^ pb[i]));
  }
  return count;
}

int Bits::Log2Floor(std::uint32_t n) {
  if (n == 0) return -1;
  int log = 0;
  // Shifts of 16, 8, 4, 2 and 1 keep whatever part is non-zero and add that shift. Example: 5
  // passes 16, 8 and 4, then 5 >> 2 = 1 adds 2.
  for (int shift = 16; shift > 0; shift /= 2) {
    if ((n >> shift) != 0) {
      n >>= shift;
      log += shift;
    }
  }
  return log;
}

int Bits::Log2Floor64(std::uint64_t n) {
  const auto high = static_cast<std::uint32_t>(n >> 32);
  return high != 0 ? 32 + Log2Floor(high)
                   : Log2Floor(static_cast<std::uint32_t>(n));
}

int Bits::Log2Ceiling(std::uint32_t n) {
  if (n == 0) return 0;
  return Log2Floor(n) + ((n & (n - 1)) != 0 ? 1 : 0);
}

int Bits::Log2Ceiling64(std::uint64_t n) {
  if (n == 0) return 0;
  return Log2Floor64(n) + ((n & (n - 1)) != 0 ? 1 : 0);
}

int Bits::Log2Ceiling128(absl::uint128 n) {
  const std::uint64_t high = absl::Uint128High64(n);
  const std::uint64_t low = absl::Uint128Low64(n);
  if (high == 0 && low == 0) return 0;
  const int floor = high != 0 ? 64 + Log2Floor64(high) : Log2Floor64(low);
  return floor + ((n & (n - 1)) != 0 ? 1 : 0);
}

int Bits::FindLSBSetNonZero(std::uint32_t n) {
  int index = 31;
  // Shifts left as far as the value stays non-zero, lowering the index from 31 each time. Example:
  // 12 survives shifts of 16, 8, 4 and 1 but not 2, giving 31 - 29 = 2; a zero never shifts and
  // keeps 31.
  for (int shift = 16; shift > 0; shift /= 2) {
    const std::uint32_t low = n << shift;
    if (low != 0) {
      n = low;
      index -= shift;
    }
  }
  return index;
}

int Bits::CountLeadingZeros32(std::uint32_t n) {
  return n == 0 ? 32 : 31 - Log2Floor(n);
}

int Bits::CountLeadingZeros64(std::uint64_t n) {
  const auto high = static_cast<std::uint32_t>(n >> 32);
  return high != 0 ? CountLeadingZeros32(high)
                   : 32 + CountLeadingZeros32(static_cast<std::uint32_t>(n));
}
