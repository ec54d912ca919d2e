/*
 * Tests the numeric text helpers declared in strings/numbers.h: stripping leading zeros,
 * fixed-width hex formatting and parsing, shortest float and double text, bool and integer parsing
 * with a fallback default, whole-number parsing in a given base, size suffixes, and base-36
 * output. Each TEST stands alone and calls the helpers directly. The cases pin exact output text,
 * the value left in an output argument after a failure, and the messages that fatal checks print.
 */
#include "strings/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// A lone "0" survives only when the whole text is zeros; "0a" loses its zero, and the empty text
// stays empty.
TEST(StripLeadingZerosTest, KeepsOneZeroOfAnAllZeroText) {
  const std::pair<std::string, std::string> cases[] = {
      {"007", "7"}, {"000", "0"}, {"0", "0"},
      {"70", "70"}, {"", ""},     {"0a", "a"}};
  // Binding by value copies each pair, so StripLeadingZeros can edit `text` in place while the
  // const table stays unchanged.
  for (auto [text, expected] : cases) {
    StripLeadingZeros(&text);
    EXPECT_EQ(text, expected);
  }
}

TEST(HexTest, FormatsAndParses) {
  // Output is zero-padded lowercase at full width: 16 digits for 64 bits and 32 for 128 bits, high
  // word first.
  EXPECT_EQ(Uint64ToHexString(0xABC), "0000000000000abc");
  EXPECT_EQ(Uint128ToHexString(absl::MakeUint128(1, 0xFF)),
            "000000000000000100000000000000ff");

  std::uint64_t value = 0;
  // Exactly 16 digits of either case are required, so the "0x" form (18 bytes), a short text and a
  // non-hex digit are all refused.
  EXPECT_TRUE(ParseHex64Exact("0123456789abcDEF", &value));
  EXPECT_EQ(value, 0x0123456789ABCDEFu);
  EXPECT_FALSE(ParseHex64Exact("0x0123456789abcdef", &value));
  EXPECT_FALSE(ParseHex64Exact("123", &value));
  EXPECT_FALSE(ParseHex64Exact("0123456789abcdeg", &value));

  // `wide` starts at 7 so the loop below can show that every failed parse leaves it at 0.
  absl::uint128 wide = 7;
  // Seventeen digits overflow one 64-bit word: the leading "1" becomes the high word and the
  // sixteen f's fill the low word.
  EXPECT_TRUE(ParseHex128("1ffffffffffffffff", &wide));
  EXPECT_EQ(wide, absl::MakeUint128(1, ~std::uint64_t{0}));
  EXPECT_TRUE(ParseHex128("a", &wide));
  EXPECT_EQ(wide, 10);
  // Thirty-three digits are one more than a 128-bit value holds, so that text fails as the empty
  // text and "g" do.
  for (const char* bad : {"", "g", "123456789012345678901234567890123"}) {
    EXPECT_FALSE(ParseHex128(bad, &wide)) << bad;
    EXPECT_EQ(wide, 0);
  }

  // The empty text counts as all hex digits.
  EXPECT_TRUE(IsHexDigits(""));
  EXPECT_TRUE(IsHexDigits("09afAF"));
  EXPECT_FALSE(IsHexDigits("0x1"));
}

// The cases pin both the digits and the choice between fixed and exponent form. 1e-4f lies just
// below 0.0001, so its decimal exponent is -5 and it prints as "1e-04", while 1.0001e-4f stays
// fixed. 99999992 prints in full, but 1e8f takes exponent form. Exponents have at least two
// digits, and the sign of -0.0f is kept.
TEST(SimpleFtoaTest, WritesTheShortestTextInItsForm) {
  const std::pair<float, const char*> cases[] = {
      {3.0f, "3"},
      {1.5f, "1.5"},
      {0.1f, "0.1"},
      {0.000123f, "0.000123"},
      {0.05f, "0.05"},
      // The float nearest 0.0001 lies just below it.
      {1e-4f, "1e-04"},
      {1.0001e-4f, "0.00010001"},
      {12345678.0f, "12345678"},
      {16777218.0f, "16777218"},
      {99999992.0f, "99999992"},
      {1e8f, "1e+08"},
      {1.5e-5f, "1.5e-05"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {123.456f, "123.456"},
      {-2.5f, "-2.5"},
      {-0.0f, "-0"},
      {0.0f, "0"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
      {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(SimpleFtoa(value), text);
  }
}

// Stepping by 0x12345 from 1 visits positive bit patterns from the smallest subnormal upward.
// strtof must return the identical float, so the text must carry enough digits.
TEST(SimpleFtoaTest, ReadsBackAsTheSameFloat) {
  // Floats spread over the whole range, by bit pattern.
  for (std::uint32_t bits = 1; bits < 0x7F800000u; bits += 0x00012345u) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    const std::string text = SimpleFtoa(value);
    EXPECT_EQ(std::strtof(text.c_str(), nullptr), value) << text;
  }
}

// 0.1 reads back from fifteen significant digits and so prints as "0.1". 1/3 does not read back
// from fifteen, so seventeen digits appear.
TEST(SimpleDtoaTest, UsesFifteenDigitsWhenTheyReadBack) {
  EXPECT_EQ(SimpleDtoa(1.0 / 3), "0.33333333333333331");
  EXPECT_EQ(SimpleDtoa(0.1), "0.1");
  EXPECT_EQ(SimpleDtoa(1e100), "1e+100");
  EXPECT_EQ(SimpleDtoa(-std::numeric_limits<double>::infinity()), "-inf");
  // Both buffer forms return the text they wrote into `buffer`, which has kFastToBufferSize bytes.
  char buffer[kFastToBufferSize];
  EXPECT_STREQ(DoubleToTextBuffer(2.5, buffer), "2.5");
  EXPECT_STREQ(FloatToTextBuffer(2.5f, buffer), "2.5");
}

// 1 stands for true, 0 for false and -1 for text that is not recognised. Leading spaces are
// skipped and case is ignored. A non-letter such as "!" ends the word, but "truex" is refused, as
// are "t", "on" and "2".
TEST(ParseBoolOrDefaultTest, ReadsOnlyTheLeadingWord) {
  const std::pair<const char*, int> cases[] = {
      {"yes", 1},  {"YES", 1},  {"true", 1}, {"1", 1},     {"y", 1},
      {"yes!", 1}, {"  no", 0}, {"N", 0},    {"FALSE", 0}, {"0", 0},
      {"t", -1},   {"on", -1},  {"2", -1},   {"", -1},     {" truex", -1},
  };
  for (const auto& [text, expected] : cases) {
    // Unrecognised text yields the default, so both defaults are tried to show that the text is
    // ignored.
    if (expected < 0) {
      EXPECT_TRUE(ParseBoolOrDefault(text, true)) << text;
      EXPECT_FALSE(ParseBoolOrDefault(text, false)) << text;
    } else {
      // Passing the opposite of the expected result as the default proves that the result came
      // from the text.
      EXPECT_EQ(ParseBoolOrDefault(text, !expected), expected == 1) << text;
    }
  }
  EXPECT_STREQ(BoolToText(true), "true");
}

TEST(ParseOrDefaultTest, ReadsWithTheCConversions) {
  // These parse in base 0: "0x" means hex and a leading 0 means octal ("012" gives 10). Trailing
  // junk is ignored, text with no digits gives the default, and "9999999999" saturates at
  // INT32_MAX.
  EXPECT_EQ(ParseInt32OrDefault("0x1F", -1), 31);
  EXPECT_EQ(ParseInt32OrDefault("012", -1), 10);
  EXPECT_EQ(ParseInt32OrDefault("12abc", -1), 12);
  EXPECT_EQ(ParseInt32OrDefault("abc", -1), -1);
  EXPECT_EQ(ParseInt32OrDefault("", -1), -1);
  EXPECT_EQ(ParseInt32OrDefault("9999999999", -1), 2147483647);
  // The decimal forms fix base 10, so "012" reads as 12.
  EXPECT_EQ(ParseDecimalInt32OrDefault("012", -1), 12);
  EXPECT_EQ(ParseUint32OrDefault("4294967296", 1), 4294967295u);
  // "-1" wraps to the largest unsigned value, as strtoul does.
  EXPECT_EQ(ParseDecimalUint32OrDefault("-1", 1), 4294967295u);
  EXPECT_EQ(ParseInt64OrDefault("-0x10", 1), -16);
  EXPECT_EQ(ParseUint64OrDefault("18446744073709551616", 1),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(ParseHexUint64OrDefault("ff", 1), 255u);
  EXPECT_EQ(ParseDecimalInt64OrDefault("010", 1), 10);
  EXPECT_EQ(ParseDecimalUint64OrDefault("x", 1), 1u);
  // Past the stack buffer's 47 bytes.
  EXPECT_EQ(ParseDecimalInt64OrDefault(std::string(60, ' ') + "42", 1), 42);
  // A view is read up to its own end, not the underlying string's.
  EXPECT_EQ(ParseDecimalInt32OrDefault(std::string_view("123", 2), 1), 12);

  // Trailing junk is ignored, but "1e999", which is out of range, gives the default rather than
  // infinity.
  EXPECT_EQ(ParseDoubleOrDefault("2.5x", 1.0), 2.5);
  EXPECT_EQ(ParseDoubleOrDefault("x", 1.0), 1.0);
  EXPECT_EQ(ParseDoubleOrDefault("1e999", 1.0), 1.0);
}

// The whole text must be a number, although surrounding spaces and a "+" are allowed. Base 0 picks
// hex or octal from the prefix, and bases 1 and 37 are refused. A failure can still leave a
// partial value: "019" leaves 1, "12a" leaves 12, and overflow leaves all ones.
TEST(ParseUint64BaseTest, AcceptsOnlyAWholeNumber) {
  constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* text;
    int base;
    bool ok;
    std::uint64_t value;
  };
  const Case cases[] = {
      {" 0x1f ", 0, true, 31},
      {"0x", 0, false, 0},
      {"-1", 0, false, 0},
      {"+", 10, false, 0},
      {"+7", 10, true, 7},
      {"0", 0, true, 0},
      {"017", 0, true, 15},
      {"019", 0, false, 1},
      {"0X1F", 16, true, 31},
      {"1f", 16, true, 31},
      {"zz", 36, true, 1295},
      {"12", 37, false, 0},
      {"12", 1, false, 0},
      {"   ", 10, false, 0},
      {"12a", 10, false, 12},
      {"18446744073709551615", 10, true, kAllOnes},
      // The last step overflows only in the addition.
      {"18446744073709551616", 10, false, kAllOnes},
      {"99999999999999999999", 10, false, kAllOnes},
  };
  for (const Case& c : cases) {
    // 12345 is a sentinel, so each case shows exactly what was written, including 0 for early
    // refusals.
    std::uint64_t value = 12345;
    EXPECT_EQ(ParseUint64Base(c.text, &value, c.base), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  std::uint64_t value = 1;
  EXPECT_FALSE(ParseUint64Base(std::string_view(), &value, 10));
}

TEST(SizeWithMnemonicTest, ParsesAndFormats) {
  // Suffixes are powers of 1024 in either case, and a trailing "b" is accepted: "10k" is 10 × 1024
  // = 10240.
  EXPECT_EQ(ParseSizeWithMnemonic("10k"), 10240u);
  EXPECT_EQ(ParseSizeWithMnemonic("3"), 3u);
  EXPECT_EQ(ParseSizeWithMnemonic("2Mb"), 2u << 20);
  EXPECT_EQ(ParseSizeWithMnemonic("1g"), 1u << 30);
  EXPECT_EQ(ParseSizeWithMnemonic("5T"), std::uint64_t{5} << 40);

  // From these cases, a unit is used from two of it upward. 2048 prints as "2K" but 2047 stays
  // plain, and 2^40 is only one T, so it prints as "1024G" while 3·2^40 prints as "3T". INT64_MIN
  // prints as -2^23 T.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {2047, "2047"},
      {2048, "2K"},
      {-4096, "-4K"},
      {std::int64_t{1} << 21, "2M"},
      {std::int64_t{1} << 31, "2G"},
      {std::int64_t{1} << 40, "1024G"},
      {std::int64_t{3} << 40, "3T"},
      {std::numeric_limits<std::int64_t>::min(), "-8388608T"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(FormatSizeWithMnemonic(value), text) << value;
  }
}

// The message shows the suffix in upper case ('X' for "3x").
TEST(SizeWithMnemonicDeathTest, AnUnknownSuffixIsFatal) {
  EXPECT_DEATH(ParseSizeWithMnemonic("3x"),
               "numbers.*Invalid mnemonic: 'X'; should be one of 'K', 'M', "
               "'G', and 'T'.");
}

// The return value is the digit count, or 0 when the digits plus a NUL do not fit. With size 3,
// 1295 ("zz") fits, but 1296 needs three digits and returns 0.
TEST(Uint64ToBase36Test, WritesDigitsOrNothing) {
  char buffer[16];
  EXPECT_EQ(Uint64ToBase36(0, sizeof(buffer), buffer), 1u);
  EXPECT_STREQ(buffer, "0");
  EXPECT_EQ(Uint64ToBase36(1295, sizeof(buffer), buffer), 2u);
  EXPECT_STREQ(buffer, "zz");
  EXPECT_EQ(Uint64ToBase36(~std::uint64_t{0}, sizeof(buffer), buffer), 13u);
  EXPECT_STREQ(buffer, "3w5e11264sgsf");
  EXPECT_EQ(Uint64ToBase36(1295, 3, buffer), 2u);
  EXPECT_EQ(Uint64ToBase36(1296, 3, buffer), 0u);
}

TEST(Uint64ToBase36DeathTest, NoRoomOrNoBufferIsFatal) {
  char buffer[4];
  EXPECT_DEATH(Uint64ToBase36(1, 0, buffer),
               "Check buf_size > 0 failed: Buffer size must be positive.");
  EXPECT_DEATH(Uint64ToBase36(1, 4, nullptr),
               "Check buffer != nullptr failed: Output buffer must not be "
               "nullptr.");
}

}  // namespace
