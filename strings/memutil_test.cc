/*
 * Tests the memutil helpers on fixed inputs: case-insensitive comparison with NUL and high bytes,
 * span and find helpers on text with an embedded NUL, and MemDup's copy. One table of search cases
 * drives all three substring searches, with a null result turned into offset -1.
 */
#include "strings/memutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

TEST(MemCaseCompareTest, IgnoresAsciiCaseOnly) {
  EXPECT_LT(MemCaseCompare("ABC", "abd", 3), 0);
  EXPECT_EQ(MemCaseCompare("ABC", "abd", 2), 0);
  // The length 3 covers the embedded NUL, so the comparison continues past it and still finds the
  // texts equal.
  EXPECT_EQ(MemCaseCompare("A\0B", "a\0b", 3), 0);
  EXPECT_NE(MemCaseCompare("\xC9", "\xE9", 1), 0);  // only A to Z fold
  EXPECT_GT(MemCaseCompare("\x80", "a", 1), 0);     // bytes compare unsigned
}

struct SearchCase {
  std::string_view haystack;
  std::string_view needle;
  std::ptrdiff_t offset;  // -1: not found
};

// The sv literals keep embedded NULs in the view's size. A plain literal containing \0 would be
// measured only up to its first NUL when turned into a string_view.
constexpr SearchCase kSearchCases[] = {
    {"aaab", "aab", 1},  // restart after a partial match
    {"abc", "", 0},      // an empty needle gives the haystack
    {"", "", 0},          {"ab", "abc", -1},  // longer than the haystack
    {"", "a", -1},        {"xyz", "z", 2},    {"a\0b\0c"sv, "\0c"sv, 3},
    {"abcabd", "abd", 3}, {"abc", "abd", -1},
};

// Null maps to -1 so that a not-found result matches the table's marker. Any other result becomes
// an offset from the haystack start.
std::ptrdiff_t OffsetOf(const char* found, std::string_view haystack) {
  return found == nullptr ? -1 : found - haystack.data();
}

TEST(MemSearchTest, AllSearchesAgree) {
  for (const SearchCase& c : kSearchCases) {
    const auto* h = c.haystack.data();
    const auto* n = c.needle.data();
    EXPECT_EQ(OffsetOf(MemSearch(h, c.haystack.size(), n, c.needle.size()),
                       c.haystack),
              c.offset)
        << c.haystack << " / " << c.needle;
    EXPECT_EQ(OffsetOf(MemMatch(h, c.haystack.size(), n, c.needle.size()),
                       c.haystack),
              c.offset)
        << c.haystack << " / " << c.needle;
    EXPECT_EQ(OffsetOf(MemCaseSearch(h, c.haystack.size(), n, c.needle.size()),
                       c.haystack),
              c.offset)
        << c.haystack << " / " << c.needle;
  }
  // The haystack has mixed case, so only MemCaseSearch is run on it. Lower-cased, "xxAaB" is
  // "xxaab", and the match starts at 2.
  const std::string_view haystack = "xxAaB";
  EXPECT_EQ(OffsetOf(MemCaseSearch(haystack.data(), haystack.size(), "aab", 3),
                     haystack),
            2);
}

TEST(MemSpanTest, NulBytesAreNeverInTheSet) {
  const std::string_view text = "aab\0a"sv;
  // 'a', 'a' and 'b' are in the set but the NUL at index 3 is not, so the span is 3.
  EXPECT_EQ(MemSpan(text.data(), text.size(), "ab"), 3u);
  // A leading NUL ends the span at once, even though the set is not empty.
  EXPECT_EQ(MemSpan("\0a", 2, "a"), 0u);
  EXPECT_EQ(MemComplementSpan(text.data(), text.size(), "b"), 2u);
  // No byte of the text is rejected, so the NUL is passed over and the span covers all 5 bytes.
  EXPECT_EQ(MemComplementSpan(text.data(), text.size(), "z"), 5u);
  EXPECT_EQ(MemFindAny(text.data(), text.size(), "zb"), text.data() + 2);
  EXPECT_EQ(MemFindAny(text.data(), text.size(), "z"), nullptr);
  EXPECT_EQ(MemReverseChr(text.data(), text.size(), 'a'), text.data() + 4);
  // MemReverseChr treats NUL as an ordinary byte, so the search finds it at index 3.
  EXPECT_EQ(MemReverseChr(text.data(), text.size(), '\0'), text.data() + 3);
  EXPECT_EQ(MemReverseChr(text.data(), 0, 'a'), nullptr);
}

TEST(MemDupTest, CopiesIntoAMallocBlock) {
  char* copy = MemDup("a\0b", 3);
  ASSERT_NE(copy, nullptr);
  // Comparing 3 bytes checks that the bytes after the NUL were copied too.
  EXPECT_EQ(std::string_view(copy, 3), "a\0b"sv);
  std::free(copy);
}

}  // namespace
