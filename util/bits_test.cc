/*
 * Checks the bit counts, logarithms and zero counts of Bits against hand-worked values, including
 * empty and negative lengths and the 64- and 128-bit boundaries.
 */
#include "util/bits.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BitsTest, CountsOnesAndDifferencesInByteStrings) {
  const std::uint8_t ff01[] = {0xFF, 0x01};
  EXPECT_EQ(Bits::CountOnesInBytes(ff01, 2), 9u);
  EXPECT_EQ(Bits::CountOnesInBytes(ff01, 0), 0u);
  EXPECT_EQ(Bits::CountOnesInBytes(ff01, -1), 0u);
  const std::uint8_t seven[] = {1, 3, 7, 15, 31, 63, 127};  // 1 + ... + 7
  EXPECT_EQ(Bits::CountOnesInBytes(seven, 7), 28u);
  // 0x0F against 0xF0 and 0xAA against 0x55 each differ in all 8 bits and the zero bytes in none,
  // so one byte gives 8 and three give 16.
  const std::uint8_t low[] = {0x0F, 0, 0xAA};
  const std::uint8_t high[] = {0xF0, 0, 0x55};
  EXPECT_EQ(Bits::BitDifference(low, high, 1), 8u);
  EXPECT_EQ(Bits::BitDifference(low, high, 3), 16u);
  EXPECT_EQ(Bits::BitDifference(low, high, -4), 0u);
}

TEST(BitsTest, CappedDifferenceStopsOnceOverTheCap) {
  const std::uint8_t zeros[4] = {};
  const std::uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const struct {
    int length;
    int cap;
    int expected;
  } kCases[] = {{4, 10, 16}, {4, 32, 32}, {4, 8, 16}, {4, 7, 8},
                {4, -1, 0},  {0, 10, 0},  {4, 0, 8}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Bits::CappedBitDifference(zeros, ones, c.length, c.cap),
              c.expected)
        << c.length << " " << c.cap;
  }
}

TEST(BitsTest, Logarithms) {
  // 0x80000001 is one past 2^31, so its ceiling is 32, above the largest 32-bit floor; each row
  // also runs through the 64- and 128-bit ceilings.
  const struct {
    std::uint32_t n;
    int floor;
    int ceiling;
  } kCases[] = {{0, -1, 0},
                {1, 0, 0},
                {2, 1, 1},
                {3, 1, 2},
                {5, 2, 3},
                {8, 3, 3},
                {0x80000000u, 31, 31},
                {0x80000001u, 31, 32},
                {0xFFFFFFFFu, 31, 32}};
  for (const auto& c : kCases) {
    EXPECT_EQ(Bits::Log2Floor(c.n), c.floor) << c.n;
    EXPECT_EQ(Bits::Log2Ceiling(c.n), c.ceiling) << c.n;
    EXPECT_EQ(Bits::Log2Ceiling64(c.n), c.ceiling) << c.n;
    EXPECT_EQ(Bits::Log2Ceiling128(c.n), c.ceiling) << c.n;
  }
  EXPECT_EQ(Bits::Log2Ceiling64(std::uint64_t{1} << 40), 40);
  EXPECT_EQ(Bits::Log2Ceiling64((std::uint64_t{1} << 40) + 1), 41);
  EXPECT_EQ(Bits::Log2Ceiling64(~std::uint64_t{0}), 64);
  // MakeUint128 takes the high half first: (1, 0) is exactly 2^64, giving 64, while (1, 1) needs
  // 65.
  EXPECT_EQ(Bits::Log2Ceiling128(absl::MakeUint128(1, 0)), 64);
  EXPECT_EQ(Bits::Log2Ceiling128(absl::MakeUint128(1, 1)), 65);
  EXPECT_EQ(Bits::Log2Ceiling128(absl::MakeUint128(0, ~std::uint64_t{0})), 64);
  EXPECT_EQ(Bits::Log2Ceiling128(absl::MakeUint128(1, ~std::uint64_t{0})), 65);
  EXPECT_EQ(Bits::Log2Ceiling128(absl::Uint128Max()), 128);
}

TEST(BitsTest, ZeroCounts) {
  EXPECT_EQ(Bits::CountLeadingZeros32(0), 32);
  EXPECT_EQ(Bits::CountLeadingZeros32(1), 31);
  EXPECT_EQ(Bits::CountLeadingZeros32(0x80000000u), 0);
  EXPECT_EQ(Bits::CountLeadingZeros64(0), 64);
  EXPECT_EQ(Bits::CountLeadingZeros64(1), 63);
  EXPECT_EQ(Bits::CountLeadingZeros64(std::uint64_t{1} << 40), 23);
  EXPECT_EQ(Bits::FindLSBSetNonZero(0x80000000u), 31);
  EXPECT_EQ(Bits::FindLSBSetNonZero(12), 2);
  EXPECT_EQ(Bits::FindLSBSetNonZero(1), 0);
  EXPECT_EQ(Bits::FindLSBSetNonZero(0), 31);
}

}  // namespace
