/*
 * Checks the key encoders through exact hex output, round trips at the integer limits, the merging
 * of both zeros, replacement of earlier output contents, byte order matching value order, and
 * fatal decoding of keys with the wrong width. Keys are compared as std::string, whose ordering
 * compares bytes as unsigned char, the same order a sorted byte-string store uses.
 */
#include "strings/serialize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "absl/strings/escaping.h"

namespace {

// Lowercase hex makes failing comparisons readable.
std::string Hex(const std::string& key) { return absl::BytesToHexString(key); }

TEST(Int32KeyTest, EncodesWithTheTopBitInverted) {
  const std::pair<std::int32_t, const char*> cases[] = {
      {-1, "7fffffff"},
      {0, "80000000"},
      {1, "80000001"},
      {std::numeric_limits<std::int32_t>::min(), "00000000"},
      {std::numeric_limits<std::int32_t>::max(), "ffffffff"},
  };
  for (const auto& [value, hex] : cases) {
    EXPECT_EQ(Hex(EncodeInt32Key(value)), hex);
    EXPECT_EQ(DecodeInt32Key(EncodeInt32Key(value)), value);
    EXPECT_EQ(DecodeInt32KeyDescending(EncodeInt32KeyDescending(value)), value);
  }
  // The descending key of 0 is the key of ~0, which is -1, so it is 7fffffff.
  EXPECT_EQ(Hex(EncodeInt32KeyDescending(0)), "7fffffff");
  EXPECT_EQ(Hex(EncodeInt32KeyDescending(-1)), "80000000");
}

TEST(Int64KeyTest, RoundTripsAtTheLimits) {
  for (std::int64_t value :
       {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
        std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
    EXPECT_EQ(DecodeInt64Key(EncodeInt64Key(value)), value);
    EXPECT_EQ(DecodeInt64KeyDescending(EncodeInt64KeyDescending(value)), value);
  }
  EXPECT_EQ(Hex(EncodeInt64Key(-1)), "7fffffffffffffff");
  EXPECT_EQ(Hex(EncodeInt64KeyDescending(0)), "7fffffffffffffff");
}

TEST(DoubleKeyTest, EncodesBothZerosAlikeAndDecodesPositiveZero) {
  EXPECT_EQ(Hex(EncodeDoubleKey(1.0)), "bff0000000000000");
  EXPECT_EQ(Hex(EncodeDoubleKey(-1.0)), "4010000000000000");
  EXPECT_EQ(Hex(EncodeDoubleKey(0.0)), "8000000000000000");
  EXPECT_EQ(Hex(EncodeDoubleKey(-0.0)), "8000000000000000");
  // Decoding the key of -0.0 gives +0.0, so the sign is lost.
  EXPECT_FALSE(std::signbit(DecodeDoubleKey(EncodeDoubleKey(-0.0))));
  EXPECT_EQ(Hex(EncodeFloatKey(-0.0f)), "80000000");
  EXPECT_EQ(DecodeFloatKey(EncodeFloatKey(-2.5f)), -2.5f);
  EXPECT_EQ(DecodeDoubleKey(EncodeDoubleKey(-1e300)), -1e300);
}

TEST(KeyTest, OutputFormsReplaceEarlierContents) {
  // The earlier contents are longer than any key, so a leftover tail would show up in the hex.
  std::string key = "a much longer earlier key";
  EncodeInt32Key(1, &key);
  EXPECT_EQ(Hex(key), "80000001");
  EncodeDoubleKey(1.0, &key);
  EXPECT_EQ(Hex(key), "bff0000000000000");
  EncodeFloatKey(1.0f, &key);
  EXPECT_EQ(key, EncodeFloatKey(1.0f));
  EncodeInt64KeyDescending(5, &key);
  EXPECT_EQ(key, EncodeInt64KeyDescending(5));
}

// Keys sort as their values do; descending keys the other way round.
TEST(KeyTest, ByteOrderIsValueOrder) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<double> doubles = {-kInf,     -1e300, -1.0,     -1e-300,
                                       -4.9e-324, 0.0,    4.9e-324, 1e-300,
                                       1.0,       1e300,  kInf};
  // Adjacent pairs must give strictly increasing keys, from -inf up to +inf.
  for (std::size_t i = 0; i + 1 < doubles.size(); ++i) {
    EXPECT_LT(EncodeDoubleKey(doubles[i]), EncodeDoubleKey(doubles[i + 1]))
        << doubles[i];
    // Casting to float turns ±1e300 into ±inf and the tiny values into zeros, so float keys are
    // compared only where the cast values remain strictly ordered.
    const auto f = static_cast<float>(doubles[i]);
    const auto g = static_cast<float>(doubles[i + 1]);
    if (f < g) {
      EXPECT_LT(EncodeFloatKey(f), EncodeFloatKey(g)) << f;
    }
  }
  const std::vector<std::int64_t> integers = {
      std::numeric_limits<std::int64_t>::min(), -300, -1, 0, 1, 70000,
      std::numeric_limits<std::int64_t>::max()};
  for (std::size_t i = 0; i + 1 < integers.size(); ++i) {
    const std::int64_t a = integers[i];
    const std::int64_t b = integers[i + 1];
    EXPECT_LT(EncodeInt64Key(a), EncodeInt64Key(b));
    EXPECT_GT(EncodeInt64KeyDescending(a), EncodeInt64KeyDescending(b));
    // Values are clamped to the int32 range, and pairs are compared only while the clamped values
    // stay strictly ordered.
    const auto a32 = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(a, INT32_MIN, INT32_MAX));
    const auto b32 = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(b, INT32_MIN, INT32_MAX));
    if (a32 < b32) {
      EXPECT_LT(EncodeInt32Key(a32), EncodeInt32Key(b32));
      EXPECT_GT(EncodeInt32KeyDescending(a32), EncodeInt32KeyDescending(b32));
    }
  }
}

TEST(KeyDeathTest, KeysOfTheWrongWidthAreFatal) {
  // The message carries the file tag, the checked expression and both sizes.
  EXPECT_DEATH(
      DecodeInt32Key("abc"),
      R"(serialize:.*Check failed: key.size\(\) == sizeof\(ui32\) \(3 vs. 4\))");
  EXPECT_DEATH(DecodeInt32KeyDescending("abcde"), R"(\(5 vs. 4\))");
  EXPECT_DEATH(DecodeInt64Key("abc"),
               R"(Check failed: key.size\(\) == sizeof\(ui64\) \(3 vs. 8\))");
  EXPECT_DEATH(DecodeInt64KeyDescending(""), R"(\(0 vs. 8\))");
  // The floating decoders check too, never reading past a short key.
  EXPECT_DEATH(DecodeDoubleKey("abc"), R"(sizeof\(ui64\) \(3 vs. 8\))");
  EXPECT_DEATH(DecodeFloatKey("ab"), R"(sizeof\(ui32\) \(2 vs. 4\))");
  EXPECT_DEATH(DecodeFloatKey("abcde"), R"(sizeof\(ui32\) \(5 vs. 4\))");
}

}  // namespace
