/*
 * Tests the Huffman table functions. It covers code lengths for small and edge-case frequencies,
 * halving to meet a length limit, and weight sums beyond 32 bits. It also checks the last-pair
 * rule of the counts form, the order of canonical codes and a round trip of code words through
 * BitEncoder and BitDecoder. Finally it checks the exact serialised bytes and that corrupt or
 * truncated input is rejected.
 */
#include "util/coding/huffcoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/coding/bitcoding.h"

namespace {

std::vector<int32_t> Lengths(std::vector<int32_t> freq, int max_length) {
  return ComputeCodeLengths(freq.data(), static_cast<int32_t>(freq.size()),
                            max_length)
      .values;
}

std::vector<int32_t> Codes(std::vector<int32_t> lengths) {
  HuffmanTable codes;
  AssignCanonicalCodes(HuffmanTable{std::move(lengths)}, &codes);
  return codes.values;
}

// Sum of 2^-length over the symbols, scaled by 2^27: a prefix code needs at
// most 2^27, a full tree exactly that.
uint64_t Kraft(const std::vector<int32_t>& lengths) {
  uint64_t sum = 0;
  for (int32_t l : lengths) sum += uint64_t{1} << (27 - l);
  return sum;
}

// Ties break by the lower symbol. For weights 5, 1, 1, symbols 1 and 2 merge to weight 3 and then
// join symbol 0, giving lengths 1, 2, 2. A lone symbol gets length 1 even when max_length is 0.
TEST(ComputeCodeLengthsTest, Cases) {
  const struct {
    std::vector<int32_t> freq;
    int max_length;
    std::vector<int32_t> lengths;
  } kCases[] = {
      {{}, 5, {}},
      {{7}, 5, {1}},
      {{7}, 0, {1}},
      {{1, 1}, 5, {1, 1}},
      {{5, 1, 1}, 5, {1, 2, 2}},
      {{0, -3, 0}, 5, {2, 2, 1}},  // all weigh 1; the merged pair is heavier
      {{1, 1, 1, 1}, 2, {2, 2, 2, 2}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Lengths(c.freq, c.max_length), c.lengths);
  }
}

// Nineteen Fibonacci weights build a tree deeper than 6 levels. Under the limit the frequencies
// are halved until every length is at most 6, and a Kraft sum of exactly 2^27 shows the tree is
// still full.
TEST(ComputeCodeLengthsTest, ScalesFrequenciesDownToMeetTheLimit) {
  // Fibonacci weights make a deep tree.
  std::vector<int32_t> fib = {1, 1};
  while (fib.size() < 19)
    fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
  const std::vector<int32_t> unlimited = Lengths(fib, 27);
  EXPECT_GT(*std::max_element(unlimited.begin(), unlimited.end()), 6);
  const std::vector<int32_t> limited = Lengths(fib, 6);
  EXPECT_LE(*std::max_element(limited.begin(), limited.end()), 6);
  EXPECT_EQ(Kraft(limited), uint64_t{1} << 27);
}

TEST(ComputeCodeLengthsTest, LargeFrequenciesDoNotOverflow) {
  // Sums far above 32 bits; the tree must still be a full one.
  const std::vector<int32_t> freq(64, std::numeric_limits<int32_t>::max());
  const std::vector<int32_t> lengths = Lengths(freq, 27);
  // Sixty-four equal weights all end at depth 6, which is log2 64.
  EXPECT_EQ(lengths, std::vector<int32_t>(64, 6));
  // With M the int32 maximum: the two weights of 1 merge to 3, then with M / 2 to M / 2 + 4, then
  // with M. The root weight M + M / 2 + 5 is above 2^31 - 1, and the lengths are 1, 3, 3, 2.
  std::vector<int32_t> mixed = {std::numeric_limits<int32_t>::max(), 1, 1,
                                std::numeric_limits<int32_t>::max() / 2};
  EXPECT_EQ(Lengths(mixed, 27), (std::vector<int32_t>{1, 3, 3, 2}));
}

TEST(ComputeCodeLengthsTest, FromCountsTakesTheLastPairPerSymbol) {
  const SymbolCount counts[] = {{0, 1}, {2, 9}, {0, 5}};
  // Symbol 0 ends with count 5, symbol 1 has no pair and weighs 1, and symbol 2 weighs 9. Symbols
  // 1 and 0 merge to weight 7, then meet symbol 2, giving lengths 2, 2, 1.
  EXPECT_EQ(ComputeCodeLengthsFromCounts(counts, 3, 3, 5).values,
            (std::vector<int32_t>{2, 2, 1}));
}

TEST(ComputeCodeLengthsDeathTest, ViolatedPreconditions) {
  const std::vector<int32_t> freq(300, 1);
  // 300 symbols cannot fit in codes of at most 8 bits, since 2^8 is 256.
  EXPECT_DEATH(ComputeCodeLengths(freq.data(), 300, 8),
               "huffcoding:[0-9]+\\] Check failed: \\(unsigned int\\)N <= "
               "\\(1u<<max_length\\) ");
  EXPECT_DEATH(ComputeCodeLengths(freq.data(), 2, 28),
               "Check failed: max_length <= 27 ");
  EXPECT_DEATH(ComputeCodeLengths(freq.data(), 2, -1),
               "Check failed: max_length >= 0 ");
  EXPECT_DEATH(ComputeCodeLengths(freq.data(), -1, 5), "Check failed: N >= 0 ");
  const SymbolCount bad[] = {{3, 1}};
  EXPECT_DEATH(ComputeCodeLengthsFromCounts(bad, 1, 3, 5),
               "Check failed: symbol < num_symbols ");
}

TEST(AssignCanonicalCodesTest, CodesOfOneLengthDescendBySymbol) {
  // For lengths 1, 2, 2, symbol 0 gets code 0, and symbols 1 and 2 get codes 3 and 2 of length 2;
  // the code 2 (binary 10) is stored reversed as 1.
  EXPECT_EQ(Codes({1, 2, 2}),
            (std::vector<int32_t>{1 << 27 | 0, 2 << 27 | 3, 2 << 27 | 1}));
  EXPECT_EQ(Codes({4}), (std::vector<int32_t>{4 << 27}));
  // A symbol without a code gets none; the others are unaffected.
  EXPECT_EQ(Codes({0, 1, 1}),
            (std::vector<int32_t>{0, 1 << 27 | 1, 1 << 27 | 0}));
}

TEST(AssignCanonicalCodesTest, ReplacesTheValuesOfTheCodesTable) {
  const HuffmanTable lengths{{1, 2, 2}};
  const std::vector<int32_t> expected = {1 << 27 | 0, 2 << 27 | 3, 2 << 27 | 1};
  for (const std::vector<int32_t>& old :
       {std::vector<int32_t>{}, std::vector<int32_t>{9},
        std::vector<int32_t>(100, 7)}) {
    // Old values of any size, none, fewer or more than three, are replaced outright.
    HuffmanTable codes{old};
    AssignCanonicalCodes(lengths, &codes);
    EXPECT_EQ(codes.num_symbols(), 3) << old.size();
    EXPECT_EQ(codes.values, expected) << old.size();
  }
  // The lengths table may take its own codes.
  HuffmanTable table = lengths;
  AssignCanonicalCodes(table, &table);
  EXPECT_EQ(table.values, expected);
}

TEST(AssignCanonicalCodesTest, CodesDecodeBackThroughTheBitCoder) {
  std::vector<int32_t> freq;
  // The frequency 0 at i = 0 weighs 1, and 40 symbols are far below the 2^12 that a 12-bit limit
  // allows.
  for (int i = 0; i < 40; ++i) freq.push_back((i * 7919) % 1000);
  const HuffmanTable lengths =
      ComputeCodeLengths(freq.data(), static_cast<int32_t>(freq.size()), 12);
  HuffmanTable codes;
  AssignCanonicalCodes(lengths, &codes);
  BitEncoder e;
  for (int32_t s = 0; s < 40; ++s) {
    const uint32_t code = static_cast<uint32_t>(codes.values[s]);
    e.PutBits(code & ((1u << 27) - 1), static_cast<int>(code >> 27));
  }
  e.Flush();
  // Prefix-free: reading bit by bit finds each symbol in turn.
  BitDecoder d(e.encoder().base(), e.encoder().length());
  for (int32_t s = 0; s < 40; ++s) {
    uint32_t read = 0;
    int bits = 0;
    int32_t found = -1;
    while (found < 0) {
      uint64_t bit;
      ASSERT_TRUE(d.GetBits(1, &bit));
      // The k-th bit read lands at position k, the order in which a code word keeps its bits, so
      // `read` equals a word once a whole code is in.
      read |= static_cast<uint32_t>(bit) << bits++;
      for (int32_t t = 0; t < 40; ++t) {
        if (static_cast<uint32_t>(codes.values[t]) ==
            (static_cast<uint32_t>(bits) << 27 | read)) {
          found = t;
        }
      }
    }
    EXPECT_EQ(found, s);
  }
}

TEST(SerializeCodeLengthsTest, WritesMagicCountLengthsAndChecksum) {
  // The byte already in `out` shows the form is appended rather than written over: 1 + 3 lengths +
  // 12 = 16 bytes.
  std::vector<uint8_t> out = {0xAA};
  SerializeCodeLengths(HuffmanTable{{1, 2, 2}}, &out);
  ASSERT_EQ(out.size(), 16u);
  // The checksum was worked out apart from this code.
  EXPECT_EQ(
      std::vector<uint8_t>(out.begin() + 1, out.end()),
      (std::vector<uint8_t>{0xFB, 0x63, 0xF6, 0x7A, 0x03, 0x00, 0x00, 0x00,
                            0x01, 0x02, 0x02, 0x58, 0x0F, 0x74, 0x93}));

  // Parsing from just past that byte consumes exactly the 15 serialised bytes.
  size_t consumed = 0;
  const std::optional<HuffmanTable> parsed =
      ParseCodeLengths(out.data() + 1, out.size() - 1, &consumed);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->values, (std::vector<int32_t>{1, 2, 2}));
  EXPECT_EQ(consumed, 15u);
}

TEST(ParseCodeLengthsTest, CorruptBytesFail) {
  std::vector<uint8_t> good;
  SerializeCodeLengths(HuffmanTable{{1, 2, 2}}, &good);
  size_t consumed = 99;
  // Flipping the low or the high bit of any byte breaks the magic, the count, a length or the
  // checksum.
  for (size_t at = 0; at < good.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80}) {
      std::vector<uint8_t> bad = good;
      bad[at] ^= flip;
      EXPECT_FALSE(ParseCodeLengths(bad.data(), bad.size(), &consumed))
          << "byte " << at;
    }
  }
  // Every truncation down to empty fails on size alone, and no failed parse writes to `consumed`.
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(ParseCodeLengths(good.data(), size, &consumed)) << size;
  }
  EXPECT_EQ(consumed, 99u);

  // A length above 27 with a valid checksum.
  std::vector<uint8_t> long_code;
  SerializeCodeLengths(HuffmanTable{{28}}, &long_code);
  EXPECT_FALSE(ParseCodeLengths(long_code.data(), long_code.size(), &consumed));
  // A count that would overflow 32-bit arithmetic.
  std::vector<uint8_t> huge = {0xFB, 0x63, 0xF6, 0x7A, 0xFF, 0xFF,
                               0xFF, 0xFF, 0,    0,    0,    0};
  // The count 0xFFFFFFFF is read into 64 bits, so count + 4 far exceeds the 4 bytes left rather
  // than wrapping to 3 as 32-bit arithmetic would.
  EXPECT_FALSE(ParseCodeLengths(huge.data(), huge.size(), &consumed));
}

TEST(PrintCodeLengthsTest, OneLinePerSymbol) {
  testing::internal::CaptureStdout();
  PrintCodeLengths(HuffmanTable{{1, 2, 2}}, "t");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Table t:\n    0:  1 bits\n    1:  2 bits\n    2:  2 bits\n");
}

}  // namespace
