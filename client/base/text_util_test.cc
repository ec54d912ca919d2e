/*
 * Table-driven tests of the text helpers: each case runs one input through a function and streams
 * that input with any failure, so the message names the failing row.
 */
#include "client/base/text_util.h"

#include <gtest/gtest.h>

#include <string>

namespace pelko {
namespace {

TEST(TrimIncompleteUtf8TailTest, CutsOnlyASequenceCutShort) {
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"abc\xE2\x82", "abc"},  // three-byte sequence, two present
      {"abc\xE2", "abc"},      // lead byte alone
      {"abc\xE2\x82\xAC", "abc\xE2\x82\xAC"},  // complete
      {"abc\xF0\x9F\x98", "abc"},
      {"a\x80\x80", "a"},                // stray continuation bytes
      {"\xC3\xA9\x80", "\xC3\xA9\x80"},  // more than announced: kept
      {"\x80\x80", "\x80\x80"},          // continuation bytes only
  };
  for (const auto& c : cases) {
    // Trims a copy, since the table is const and the function works in place.
    std::string text = c.text;
    TrimIncompleteUtf8Tail(&text);
    EXPECT_EQ(text, c.trimmed) << c.text;
  }
}

TEST(CountLeadingOnesTest, CountsTheAnnouncedLength) {
  const struct {
    char byte;
    int ones;
  } cases[] = {{'a', 0},    {'\x80', 1}, {'\xC3', 2}, {'\xE2', 3},
               {'\xF0', 4}, {'\xFE', 7}, {'\xFF', 8}, {'\0', 0}};
  for (const auto& c : cases) {
    // The byte is streamed as an int, so a control byte or a high byte prints as a number.
    EXPECT_EQ(CountLeadingOnes(c.byte), c.ones) << static_cast<int>(c.byte);
  }
}

TEST(IsTrueStringTest, AcceptsExactlyFourTexts) {
  for (const char* text : {"1", "on", "yes", "true"}) {
    EXPECT_TRUE(IsTrueString(text)) << text;
  }
  // Upper case, surrounding spaces and near synonyms all fail, because only an exact match passes.
  for (const char* text : {"TRUE", "True", " 1", "1 ", "y", "0", "", "false"}) {
    EXPECT_FALSE(IsTrueString(text)) << text;
  }
}

}  // namespace
}  // namespace pelko
