/*
 * Checks both directions of conversion on every UTF-8 length. It also checks the replacement of
 * unpaired surrogates and malformed UTF-8, and that the exact conversions refuse ill-formed input
 * but keep U+FFFD and empty input.
 */
#include "platform/win32/wide_text.h"

#include <gtest/gtest.h>

namespace pelko::win32 {
namespace {

TEST(WideTextTest, RoundTripsEveryEncodingLength) {
  // One, two, three and four UTF-8 bytes; the last is a surrogate pair.
  const std::u16string wide = u"a\u00e9\u20ac\U0001F600";
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(Utf8FromWide(wide), utf8);
  EXPECT_EQ(WideFromUtf8(utf8), wide);
}

TEST(WideTextTest, ReplacesUnpairedSurrogates) {
  const std::u16string lone_high = {u'x', 0xD800, u'y'};
  const std::u16string lone_low = {0xDC00};
  // The replacement takes the one surrogate's place and its neighbours survive.
  EXPECT_EQ(Utf8FromWide(lone_high), "x\xEF\xBF\xBDy");
  EXPECT_EQ(Utf8FromWide(lone_low), "\xEF\xBF\xBD");
}

TEST(WideTextTest, ReplacesMalformedUtf8) {
  // In the cases, "\xC3" "a" is split so the hex escape does not absorb 'a', which is itself a hex
  // digit.
  const struct {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"\xFF", u"\uFFFD"},    // never a lead byte
      {"a\xC3", u"a\uFFFD"},  // truncated
      {"\xC3"
       "a",
       u"\uFFFDa"},                             // continuation missing
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
  };
  // Each case expects one U+FFFD per byte the decoder could not use; a bad sequence consumes only
  // its lead byte, so a three-byte encoded surrogate gives three.
  for (const auto& c : cases) EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << c.utf8;
}

TEST(WideTextTest, ExactConversionsRefuseIllFormedInput) {
  const std::u16string lone_high = {u'x', 0xD800, u'y'};
  const std::u16string lone_low_at_end = {u'x', 0xDC00};
  EXPECT_EQ(ExactUtf8FromWide(lone_high), std::nullopt);
  // A low surrogate with no high one before it must fail just as a lone high one does.
  EXPECT_EQ(ExactUtf8FromWide(lone_low_at_end), std::nullopt);
  // "\xC3(" needs no split because '(' is not a hex digit; the last input lies beyond U+10FFFF.
  for (const std::string utf8 : {"\xFF", "a\xC3", "\xC3(", "\xC0\xAF",
                                 "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_EQ(ExactWideFromUtf8(utf8), std::nullopt) << utf8;
  }
}

TEST(WideTextTest, ExactConversionsKeepWellFormedInputWhole) {
  // U+FFFD itself is well formed and must not read as a failure.
  const std::u16string wide = u"a\u00e9\uFFFD\U0001F600";
  const std::string utf8 = "a\xC3\xA9\xEF\xBF\xBD\xF0\x9F\x98\x80";
  EXPECT_EQ(ExactUtf8FromWide(wide), utf8);
  EXPECT_EQ(ExactWideFromUtf8(utf8), wide);
  // Empty input is well formed and gives an empty string, not nullopt.
  EXPECT_EQ(ExactWideFromUtf8(""), u"");
}

}  // namespace
}  // namespace pelko::win32
