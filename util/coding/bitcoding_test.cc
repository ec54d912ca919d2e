/*
 * Checks gamma codes bit by bit against the table, round trips of mixed codes and fields across
 * word boundaries, decoder failures on truncated or overlong input, and the string and reversal
 * helpers.
 */
#include "util/coding/bitcoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Encoded(const BitEncoder& e) {
  return std::string(e.encoder().base(), e.encoder().length());
}

// The stream's bits as "0"/"1", first bit first.
std::string BitString(const std::string& bytes, size_t bits) {
  std::string out;
  for (size_t i = 0; i < bits; ++i) {
    // Bit i is bit i % 8 of byte i / 8, the encoder's least-significant-first packing.
    out += ((static_cast<uint8_t>(bytes[i / 8]) >> (i % 8)) & 1) ? '1' : '0';
  }
  return out;
}

TEST(GammaTest, CodesInStreamOrder) {
  const struct {
    uint32_t value;
    std::string bits;
  } kCases[] = {
      {1, "0"},     {2, "100"},   {3, "101"},
      {4, "11000"}, {5, "11010"}, {255, "111111101111111"},
  };
  for (const auto& c : kCases) {
    BitEncoder e;
    e.PutGamma(c.value);
    EXPECT_EQ(e.BitsWritten(), c.bits.size()) << c.value;
    e.Flush();
    EXPECT_EQ(BitString(Encoded(e), c.bits.size()), c.bits) << c.value;
    const uint32_t entry = gamma_code_table[c.value];
    EXPECT_EQ(entry >> 24, c.bits.size()) << c.value;
    EXPECT_EQ(BitString(std::string(reinterpret_cast<const char*>(&entry), 3),
                        c.bits.size()),
              c.bits);
  }
  EXPECT_EQ(gamma_code_table[0], 0u);
}

TEST(GammaTest, RoundTripsAcrossWordBoundaries) {
  std::mt19937 random(7);
  std::vector<std::pair<uint32_t, int>> fields;
  BitEncoder e;
  for (int i = 0; i < 2000; ++i) {
    // Shifts of 0 to 31 spread values over many bit lengths, and widths of 0 to 64 make fields
    // straddle the 64-bit accumulator at varying offsets.
    const uint32_t v = 1 + (random() >> (random() % 32));
    const int n = static_cast<int>(random() % 65);
    e.PutGamma(v);
    const uint64_t bits = (uint64_t{random()} << 32 | random());
    e.PutBits(bits, n);
    fields.emplace_back(v, n);
    fields.emplace_back(static_cast<uint32_t>(bits), n);
  }
  e.Flush();
  const std::string bytes = Encoded(e);
  BitDecoder d(bytes.data(), bytes.size());
  for (size_t i = 0; i < fields.size(); i += 2) {
    uint32_t v;
    ASSERT_TRUE(d.GetGamma(&v));
    ASSERT_EQ(v, fields[i].first);
    uint64_t bits;
    const int n = fields[i + 1].second;
    ASSERT_TRUE(d.GetBits(n, &bits));
    // The recorded field was cut to 32 bits, so only widths up to 32 are compared.
    if (n > 0 && n <= 32) {
      ASSERT_EQ(bits, fields[i + 1].first & ((uint64_t{1} << n) - 1));
    }
  }
  EXPECT_EQ(e.encoder().length(), (e.BitsWritten() + 7) / 8);
}

TEST(GammaTest, LargestValueRoundTrips) {
  BitEncoder e;
  // Both values have L = 31, the longest accepted code: 63 bits each, so the second crosses into
  // the next 64-bit word.
  e.PutGamma(0xffffffff);
  e.PutGamma(1u << 31);
  e.Flush();
  const std::string bytes = Encoded(e);
  BitDecoder d(bytes.data(), bytes.size());
  uint32_t v;
  ASSERT_TRUE(d.GetGamma(&v));
  EXPECT_EQ(v, 0xffffffffu);
  ASSERT_TRUE(d.GetGamma(&v));
  EXPECT_EQ(v, 1u << 31);
}

TEST(BitDecoderTest, BadStreamsFail) {
  // \x7f is seven ones and a zero, so L = 7 with no bits left; four 0xff bytes then 0x01 give 32
  // ones, L = 32, over the limit; eight 0xff bytes never reach a zero.
  const struct {
    std::string bytes;
    bool ok;
    uint32_t value;
  } kCases[] = {
      {std::string(1, '\0'), true, 1},
      {std::string(8, '\xff'), false, 0},           // no zero-bit
      {std::string(4, '\xff') + "\x01", false, 0},  // 33 ones: too long
      {"\x7f", false, 0},                           // L = 7 with no bits left
      {"", false, 0},
  };
  for (const auto& c : kCases) {
    BitDecoder d(c.bytes.data(), c.bytes.size());
    uint32_t v = 0;
    EXPECT_EQ(d.GetGamma(&v), c.ok) << c.bytes.size();
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(BitDecoderTest, UnaryRunsSpanRefills) {
  // 70 ones, then a zero.
  std::string bytes(8, '\xff');
  // 0x3f adds six ones and a zero after the first 64 ones: 70 ones, count 71.
  bytes += "\x3f";
  BitDecoder d(bytes.data(), bytes.size());
  uint32_t count;
  ASSERT_TRUE(d.GetUnary(&count));
  EXPECT_EQ(count, 71u);
}

TEST(BitEncoderTest, FlushPadsTheLastByteWithZeros) {
  BitEncoder e;
  e.PutBits(0x1ff, 9);
  e.Flush();
  // Bit 8 of 0x1ff starts the second byte; its other 7 bits are padding.
  EXPECT_EQ(Encoded(e), std::string("\xff\x01"));
}

TEST(BitEncoderDeathTest, GammaOfZeroIsAViolatedPrecondition) {
  BitEncoder e;
  // The message must carry the file's name tag and the failed condition.
  EXPECT_DEATH(e.PutGamma(0), "bitcoding:[0-9]+\\] Check failed: v >= 1 ");
}

TEST(BitsToStringTest, WritesBitZeroFirst) {
  char buffer[40];
  // 5 is 101 in binary; written bit 0 first over 4 places, 1010. An n of 0 or less yields only the
  // NUL.
  EXPECT_STREQ(BitsToString(buffer, 5, 4), "1010");
  EXPECT_STREQ(BitsToString(buffer, 0x80000000, 32),
               "00000000000000000000000000000001");
  EXPECT_STREQ(BitsToString(buffer, 5, 0), "");
  EXPECT_STREQ(BitsToString(buffer, 5, -3), "");
}

TEST(ReverseBitsTest, ReversesTheLowBits) {
  // 5 bits of 0x13 (10011) reverse to 11001 = 0x19; {1, 2, 0} shows bits above n are dropped.
  const struct {
    int n;
    uint32_t v;
    uint32_t reversed;
  } kCases[] = {
      {3, 6, 3}, {0, 0xffffffff, 0},  {1, 1, 1},
      {1, 2, 0}, {32, 1, 0x80000000}, {5, 0x13, 0x19},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ReverseBits(c.n, c.v), c.reversed) << c.n << " " << c.v;
  }
}

}  // namespace
