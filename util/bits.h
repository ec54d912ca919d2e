#ifndef PELKO_UTIL_BITS_H_
#define PELKO_UTIL_BITS_H_

// Bit counts and base-2 logarithms, computed portably (no processor
// instructions), so every platform gives the same answers.

#include <cstdint>

#include "absl/numeric/int128.h"

class Bits {
 public:
  Bits() = delete;

  // The number of set bits in `length` bytes (0 for a length of 0 or less).
  static std::uint32_t CountOnesInBytes(const void* bytes, int length);

  // The number of bit positions in which two byte strings of `length` bytes
  // differ (0 for a length of 0 or less).
  static std::uint32_t BitDifference(const void* a, const void* b, int length);

  // As BitDifference, but stops as soon as the count exceeds `cap` and
  // returns the count so far. 0 for a negative cap or a length of 0 or less.
  static int CappedBitDifference(const void* a, const void* b, int length,
                                 int cap);

  // The index of the highest set bit; -1 for 0.
  static int Log2Floor(std::uint32_t n);

  // The smallest k with 2^k >= n; 0 for 0 and 1.
  static int Log2Ceiling(std::uint32_t n);
  static int Log2Ceiling64(std::uint64_t n);
  static int Log2Ceiling128(absl::uint128 n);

  // The index of the lowest set bit of a non-zero `n` (31 for 0).
  static int FindLSBSetNonZero(std::uint32_t n);

  // Leading zero bits: 32 (64) for 0.
  static int CountLeadingZeros32(std::uint32_t n);
  static int CountLeadingZeros64(std::uint64_t n);

 private:
  static int Log2Floor64(std::uint64_t n);
};

#endif  // PELKO_UTIL_BITS_H_
