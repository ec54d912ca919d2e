/*
 * Tests that parsing accepts one optional '#' before any number SimpleHexAtoi reads, and that
 * formatting gives six digits only below 2^24.
 */
#include "client/base/hex_color.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pelko {
namespace {

TEST(ParseHexColorTest, ReadsOneOptionalHashAndAHexNumber) {
  const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {
      {"#1a2B3c", 0x1A2B3C},
      {"1a2b3c", 0x1A2B3C},
      {"# 0x10", 16},
      {"#abc", 0xABC},
      {"-1", -1},
      {"0XfF", 255},
      {"#7fffffffffffffff", INT64_MAX},
  };
  for (const auto& c : cases) {
    std::int64_t value = 0;
    // The text is streamed into each failure message so the failing case is named.
    EXPECT_TRUE(ParseHexColor(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(ParseHexColorTest, RefusesAnythingElse) {
  // "##1a" fails because only one '#' is stripped; "#8000000000000000" is one past INT64_MAX.
  for (const char* text :
       {"", "#", "##1a", "#0x", "+", "#12g", "1 2", "#8000000000000000"}) {
    std::int64_t value = 0;
    EXPECT_FALSE(ParseHexColor(text, &value)) << text;
  }
}

TEST(FormatHexColorTest, SixLowerCaseDigitsBelowTwoToThe24) {
  EXPECT_EQ(FormatHexColor(0), "#000000");
  EXPECT_EQ(FormatHexColor(0xABCDEF), "#abcdef");
  EXPECT_EQ(FormatHexColor(0xFFFFFF), "#ffffff");
  // 0x1000000 is 2^24, the first value refused.
  EXPECT_EQ(FormatHexColor(0x1000000), "");
  EXPECT_EQ(FormatHexColor(UINT64_MAX), "");
}

}  // namespace
}  // namespace pelko
