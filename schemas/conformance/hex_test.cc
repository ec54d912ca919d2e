/*
 * Tests hex decoding and encoding, including empty input, which maps to an empty result both ways.
 */
#include "schemas/conformance/hex.h"

#include <gtest/gtest.h>

namespace pelko::schema_conformance {
namespace {

TEST(HexTest, DecodesPairsIgnoringSpacesBetweenThem) {
  // Mixed case and a missing space between "00" and "ff" are both accepted. The expected string is
  // built with length 3 so that its embedded zero byte counts.
  EXPECT_EQ(DecodeHex("0A 00ff"), std::string("\x0a\x00\xff", 3));
  EXPECT_EQ(DecodeHex(""), std::string());
}

TEST(HexTest, RejectsOddCountsStraySpacesAndNonDigits) {
  EXPECT_EQ(DecodeHex("0a0"), std::nullopt);
  EXPECT_EQ(DecodeHex("0 a"), std::nullopt);
  EXPECT_EQ(DecodeHex("0g"), std::nullopt);
}

TEST(HexTest, EncodesLowerCaseWithSpaces) {
  EXPECT_EQ(EncodeHex(std::string("\x0a\x00\xff", 3)), "0a 00 ff");
  EXPECT_EQ(EncodeHex(""), "");
}

}  // namespace
}  // namespace pelko::schema_conformance
