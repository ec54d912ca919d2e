/*
 * Checks FastStringMatcher against a brute-force search on texts chosen for the skip table's edge
 * cases. Further tests check how FindAll leaves its view, a rebuilt table, and the fatal empty
 * pattern.
 */
#include "strings/faststringmatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Turns FindAll's pointers into offsets from the start of text. FindAll only shrinks rest, so
// every pointer stays within text.
std::vector<std::size_t> Offsets(const FastStringMatcher& matcher,
                                 std::string_view text) {
  std::vector<std::size_t> offsets;
  std::string_view rest = text;
  for (const char* match : matcher.FindAll(&rest)) {
    offsets.push_back(static_cast<std::size_t>(match - text.data()));
  }
  return offsets;
}

// Every start at which the pattern occurs, by brute force.
std::vector<std::size_t> NaiveOffsets(std::string_view pattern,
                                      std::string_view text) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (text.substr(i, pattern.size()) == pattern) offsets.push_back(i);
  }
  return offsets;
}

TEST(FastStringMatcherTest, FindsEveryOccurrenceOverlappingOnesIncluded) {
  struct Case {
    std::string pattern;
    std::string text;
  };
  // 300-byte patterns pass the 255 shift cap, and a text shorter than its pattern must yield
  // nothing. The NUL and 0xFF bytes check that the table is indexed by unsigned byte value.
  const Case cases[] = {
      {"aa", "aaaa"},
      {"a", "banana"},
      {"abcb", "xabcbcbabcbab"},
      {"ana", "bananas"},
      {"x", ""},
      {"long", "lon"},
      {"end", "the end"},
      {std::string(300, 'p'), std::string(700, 'p')},
      {std::string(299, 'q') + "r",
       std::string(1000, 'q') + "r" + std::string(299, 'q') + "rs"},
      {std::string("\0\xff", 2), std::string("a\0\xff\0\xff", 5)},
  };
  for (const Case& c : cases) {
    const FastStringMatcher matcher(c.pattern);
    EXPECT_THAT(Offsets(matcher, c.text),
                ElementsAreArray(NaiveOffsets(c.pattern, c.text)))
        << c.pattern.substr(0, 8) << " in " << c.text.substr(0, 16);
  }
}

TEST(FastStringMatcherTest, LeavesTheViewAfterTheLastMatch) {
  const FastStringMatcher matcher("end");
  std::string_view text = "the end";
  ASSERT_EQ(matcher.FindAll(&text).size(), 1u);
  // The match at 4 leaves the view starting at 5.
  EXPECT_EQ(text, "nd");

  std::string_view unmatched = "nothing";
  EXPECT_THAT(matcher.FindAll(&unmatched), IsEmpty());
  EXPECT_EQ(unmatched, "nothing");
}

TEST(FastStringMatcherTest, RebuildKeepsResults) {
  FastStringMatcher matcher("abcb");
  matcher.RebuildSkipTable();
  EXPECT_THAT(Offsets(matcher, "abcbabcb"), ElementsAreArray({0u, 4u}));
}

TEST(FastStringMatcherDeathTest, AnEmptyPatternIsFatal) {
  // The pattern expects the file name, the check text and the two values it compared.
  EXPECT_DEATH(
      FastStringMatcher(""),
      R"(faststringmatcher:.*Check failed: pattern_.length\(\) >= 1u \(0 vs. 1\))");
}

}  // namespace
