/*
 * Checks the stripping and number-prefix helpers from strings/strip.h against tables of inputs and
 * expected results. Each input runs through every overload that takes it, so the std::string, view
 * and C-string forms are held to the same results.
 */
#include "strings/strip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The 32- and 64-bit readers must agree on every row: consumed counts leading whitespace and the
// sign ("  -7 " gives 4), base 0 reads "010" as octal 8, and a NUL in the view stops reading.
TEST(ParsePrefixTest, ReadsTheLeadingNumber) {
  const struct {
    std::string_view text;
    int base;
    std::int64_t value;
    std::size_t consumed;
  } cases[] = {
      {"12ab", 10, 12, 2},
      {"xyz", 10, 0, 0},
      {"0x1f", 16, 31, 4},
      {"  -7 ", 10, -7, 4},
      {"010", 0, 8, 3},
      {"", 10, 0, 0},
      {std::string_view("5\0"
                        "6",
                        3),
       10, 5, 1},  // a NUL ends the text
  };
  for (const auto& c : cases) {
    // Seeding with 99 shows that consumed is written even when nothing is read.
    std::size_t consumed = 99;
    EXPECT_EQ(ParseInt32Prefix(c.text, &consumed, c.base), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
    consumed = 99;
    EXPECT_EQ(ParseInt64Prefix(c.text, &consumed, c.base), c.value) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }
  // A default view, with null data, reads as 0.
  EXPECT_EQ(ParseInt32Prefix(std::string_view(), nullptr, 10), 0);
  // 32-bit values saturate; 64-bit ones hold the whole number.
  EXPECT_EQ(ParseInt32Prefix("3000000000", nullptr, 10), 2147483647);
  EXPECT_EQ(ParseInt32Prefix("-3000000000", nullptr, 10), -2147483647 - 1);
  EXPECT_EQ(ParseInt64Prefix("3000000000", nullptr, 10), 3000000000);
}

// Only one line end goes: "ab\n\n" keeps a newline, a lone "\r" is not a line end, and "a\r\r\n"
// loses a single carriage return.
TEST(StripTrailingNewlineTest, RemovesOneLineEnd) {
  const struct {
    const char* text;
    const char* expected;
    bool stripped;
  } cases[] = {{"ab\r\n", "ab", true},  {"ab\n\n", "ab\n", true},
               {"ab\r", "ab\r", false}, {"\n", "", true},
               {"", "", false},         {"a\r\r\n", "a\r", true}};
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(StripTrailingNewline(&text), c.stripped) << c.text;
    EXPECT_EQ(text, c.expected);
  }
}

// An unmatched "{" stays with what follows it, a "}" with no "{" before it is kept, and nested
// braces end at the first "}".
TEST(StripBracketedTextTest, RemovesSectionsWithoutNesting) {
  const std::pair<std::string, std::string> curly[] = {{"a{b}c{d", "ac{d"},
                                                       {"a}b{", "a}b{"},
                                                       {"a{b{c}d}e", "ad}e"},
                                                       {"{x}{y}z", "z"},
                                                       {"", ""}};
  for (auto [text, expected] : curly) {
    StripCurlyBracedText(&text);
    EXPECT_EQ(text, expected);
  }
  std::string quoted = "a|b|c|";
  // With equal left and right bytes, each "|" is erased on its own.
  StripBracketedText('|', '|', &quoted);
  EXPECT_EQ(quoted, "abc");
}

// A ">" without an opening "<" is kept, and in "<<a>b" the first "<" runs to the only ">".
TEST(StripMarkupTagsTest, RemovesTags) {
  const std::pair<std::string, std::string> cases[] = {
      {"a<b>c<d", "ac"}, {"x>y", "x>y"}, {"<p>hi</p>", "hi"}, {"<<a>b", "b"}};
  for (auto [text, expected] : cases) {
    EXPECT_EQ(WithoutMarkupTags(text), expected);
    StripMarkupTags(&text);
    EXPECT_EQ(text, expected);
  }
}

// Each row goes through both string and view overloads at both ends; the tab-and-space row shows
// that both bytes of the set count.
TEST(StripBytesTest, LeadingAndTrailing) {
  const struct {
    const char* text;
    std::size_t leading;
    const char* after_leading;
    std::size_t trailing;
    const char* after_trailing;
  } cases[] = {{"  ab", 2, "ab", 0, "  ab"},
               {"   ", 3, "", 3, ""},
               {"ab", 0, "ab", 0, "ab"},
               {"\t a \t", 2, "a \t", 2, "\t a"},
               {"", 0, "", 0, ""}};
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(StripLeadingBytes(&text, " \t"), c.leading) << c.text;
    EXPECT_EQ(text, c.after_leading);
    text = c.text;
    EXPECT_EQ(StripTrailingBytes(&text, " \t"), c.trailing) << c.text;
    EXPECT_EQ(text, c.after_trailing);

    std::string_view view = c.text;
    EXPECT_EQ(StripLeadingBytes(&view, " \t"), c.leading);
    EXPECT_EQ(view, c.after_leading);
    view = c.text;
    EXPECT_EQ(StripTrailingBytes(&view, " \t"), c.trailing);
    EXPECT_EQ(view, c.after_trailing);
  }
  std::string text = "  ab";
  // An empty set strips nothing.
  EXPECT_EQ(StripLeadingBytes(&text, ""), 0u);
}

TEST(RemoveBytesTest, CompactsInPlace) {
  char text[] = "a-b-c";
  EXPECT_EQ(RemoveByte(text, '-'), 3u);
  EXPECT_STREQ(text, "abc");

  // The buffer form writes no NUL and leaves the tail alone.
  char buffer[] = {'-', 'x', '-', 'y', 'z'};
  EXPECT_EQ(RemoveByte(buffer, 4, '-'), 2u);
  // Only the first 4 bytes are filtered, so "xy" is followed by the untouched "-yz".
  EXPECT_EQ(std::string(buffer, 5), "xy-yz");

  char mixed[] = "a-b_c";
  EXPECT_EQ(RemoveBytes(mixed, "-_"), 3u);
  EXPECT_STREQ(mixed, "abc");

  std::string str = "a-b_c-";
  EXPECT_EQ(RemoveBytes(&str, "-_"), 3u);
  EXPECT_EQ(str, "abc");
  str = "a-b";
  // An empty set returns the size and leaves the text unchanged.
  EXPECT_EQ(RemoveBytes(&str, ""), 3u);
  EXPECT_EQ(str, "a-b");
}

// Every row starts from "a   b  c": a negative start acts as 0, start 2 keeps the space at index 2
// and collapses only after it, and a start at or past the end (8, 100) removes nothing.
TEST(CollapseRunsTest, FromTheStartIndexOn) {
  const struct {
    std::int64_t start;
    const char* expected;
    std::size_t removed;
  } cases[] = {{0, "a b c", 3},
               {-5, "a b c", 3},
               {2, "a  b c", 2},
               {8, "a   b  c", 0},
               {100, "a   b  c", 0}};
  for (const auto& c : cases) {
    std::string text = "a   b  c";
    EXPECT_EQ(CollapseRuns(&text, ' ', c.start), c.removed) << c.start;
    EXPECT_EQ(text, c.expected) << c.start;
  }
}

// Runs at both ends vanish, and inner runs of either byte become one space, the set's first byte.
TEST(CollapseSetRunsTest, TrimsEndsAndJoinsInnerRunsWithTheFirstByte) {
  const std::pair<std::string, std::string> cases[] = {
      {" a\t b ", "a b"}, {"\t\ta\t\tb", "a b"}, {" \t ", ""}, {"ab", "ab"}};
  for (auto [text, expected] : cases) {
    CollapseSetRuns(&text, " \t");
    EXPECT_EQ(text, expected);
  }
}

TEST(RemoveNulBytesTest, RemovesEvery) {
  // The length is passed so that the NULs at the edges and in the middle are part of the string.
  std::string text("\0a\0\0b\0", 6);
  RemoveNulBytes(&text);
  EXPECT_EQ(text, "ab");
}

}  // namespace
