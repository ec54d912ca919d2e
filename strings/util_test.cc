/*
 * Unit tests for strings/util.h, written with GoogleTest. Most tests run a table of cases through
 * a function and stream the failing input into the message. OffsetIn turns pointer results into
 * offsets, so a mismatch prints a number, with -1 for null. Death tests cover the two fatal
 * preconditions, and the stream test writes a tmpfile and reads it back.
 */
#include "strings/util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Shorthand for the not-found index expected from the view searches.
constexpr std::size_t npos = std::string_view::npos;

// The offset of `found` in `text`, or -1 for null: readable failures.
std::ptrdiff_t OffsetIn(const char* text, const char* found) {
  // Gives -1 for null so that expected values can be plain integers.
  return found == nullptr ? -1 : found - text;
}

TEST(FindSubstringTest, BoundedSearchNeedsTheWholeNeedleInsideTheBound) {
  const char* text = "abcdef";
  // With length 4 the needle "cd" ends exactly at the bound. With length 3, its second byte would
  // fall outside.
  EXPECT_EQ(OffsetIn(text, FindSubstringBounded(text, "cd", 4)), 2);
  EXPECT_EQ(OffsetIn(text, FindSubstringBounded(text, "cd", 3)), -1);
  // An empty needle returns the haystack even with a zero bound, while a non-empty one finds
  // nothing.
  EXPECT_EQ(OffsetIn(text, FindSubstringBounded(text, "", 0)), 0);
  EXPECT_EQ(OffsetIn(text, FindSubstringBounded(text, "a", 0)), -1);
  // The haystack's NUL ends the search before the bound does.
  const char with_nul[] = "ab\0cd";
  // The loop stops at the NUL at index 2, so "cd" past it is never reached despite length 5.
  EXPECT_EQ(OffsetIn(with_nul, FindSubstringBounded(with_nul, "cd", 5)), -1);
  // A mismatch at the first candidate does not hide a later match.
  EXPECT_EQ(OffsetIn("aab", FindSubstringBounded("aab", "ab", 3)), 1);
}

// For "aAaB" with "ab", both candidates at 0 and 1 fail on their second byte before index 2
// matches. In the byte case, bytes above 127 compare exactly, so the two-byte needle matches only
// at offset 3.
TEST(FindSubstringTest, IgnoringCase) {
  const struct {
    const char* haystack;
    const char* needle;
    std::ptrdiff_t offset;
  } cases[] = {
      {"Hello World", "WORLD", 6},
      {"Hello World", "o w", 4},
      {"Hello", "", 0},
      {"Hello", "hellox", -1},
      {"aAaB", "ab", 2},
      {"x1y", "1Y", 1},
      {"", "a", -1},
      {"\xC3\x89t\xC3\xA9", "\xC3\xA9", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        OffsetIn(c.haystack, FindSubstringIgnoreCase(c.haystack, c.needle)),
        c.offset)
        << c.haystack << " / " << c.needle;
  }
  const char* text = "xxABcd";
  // The needle "abc" needs length - i > 2. With length 5, i = 2 is tried and matches. With length
  // 4 only i = 0 and 1 are tried.
  EXPECT_EQ(OffsetIn(text, FindSubstringIgnoreCaseBounded(text, "abc", 5)), 2);
  EXPECT_EQ(OffsetIn(text, FindSubstringIgnoreCaseBounded(text, "abc", 4)), -1);
  EXPECT_EQ(OffsetIn(text, FindSubstringIgnoreCaseBounded(text, "", 0)), 0);
}

// text holds x, NUL, "Key=XAL;key=val" at offsets 0 through 16, and length excludes the array's
// own terminator.
TEST(FindSubstringTest, CharWithAffixes) {
  // NUL bytes inside the length are searched through.
  const char text[] = "x\0Key=XAL;key=val";
  const std::size_t length = sizeof(text) - 1;
  // The first "=" is rejected by its suffix; the search goes on.
  EXPECT_EQ(OffsetIn(text, FindCharWithAffixesIgnoreCase(text, "KEY", '=', "v",
                                                         length)),
            10);
  // The suffix "x" matches the "X" after the first '=', ignoring case, giving the start of "Key"
  // at 2.
  EXPECT_EQ(OffsetIn(text, FindCharWithAffixesIgnoreCase(text, "KEY", '=', "x",
                                                         length)),
            2);
  // With both affixes null, this is a plain byte search for ';'.
  EXPECT_EQ(OffsetIn(text, FindCharWithAffixesIgnoreCase(text, nullptr, ';',
                                                         nullptr, length)),
            9);
  // '=' is compared exactly; the affixes must fit within the length.
  EXPECT_EQ(FindCharWithAffixesIgnoreCase(text, "key", '=', "valx", length),
            nullptr);
  // Prefix 2 plus suffix 1 fills the whole length 3, leaving no room for the byte itself.
  EXPECT_EQ(FindCharWithAffixesIgnoreCase(text, "ab", '=', "c", 3), nullptr);
}

TEST(FindSubstringTest, AlnumOnly) {
  const char* hello = "Hello, World";
  EXPECT_EQ(OffsetIn(hello, FindAlnumSubstringIgnoreCase(hello, "low")), 3);
  // The '-' in the needle and the ", " in the haystack are both skipped, so "lo-w" matches "lo, W"
  // from offset 3.
  EXPECT_EQ(OffsetIn(hello, FindAlnumSubstringIgnoreCase(hello, "lo-w")), 3);
  EXPECT_EQ(FindAlnumSubstringIgnoreCase(hello, "xyz"), nullptr);
  // A needle with no letters or digits returns the haystack itself.
  EXPECT_EQ(FindAlnumSubstringIgnoreCase(hello, "-, "), hello);
  // "world" matches, but the haystack ends before the needle's "x".
  EXPECT_EQ(FindAlnumSubstringIgnoreCase(hello, "worldx"), nullptr);
  // Leading non-alphanumeric bytes are skipped before the first candidate.
  EXPECT_EQ(OffsetIn("--a", FindAlnumSubstringIgnoreCase("--a", "A")), 2);
}

TEST(FindNthTest, CStrings) {
  const char* text = "a.b.c";
  EXPECT_EQ(OffsetIn(text, FindNthChar(text, '.', 2)), 3);
  EXPECT_EQ(FindNthChar(text, '.', 3), nullptr);
  EXPECT_EQ(FindNthChar(text, '.', 0), text);
  EXPECT_EQ(FindNthChar(nullptr, '.', 1), nullptr);
  // A NUL is never counted, even though strchr could find the terminator.
  EXPECT_EQ(FindNthChar(text, '\0', 1), nullptr);

  EXPECT_EQ(OffsetIn(text, FindNthCharOrLast(text, '.', 3)), 3);
  EXPECT_EQ(OffsetIn(text, FindNthCharOrLast(text, '.', 1)), 1);
  // A non-positive n skips the count and returns the last '.', at 3.
  EXPECT_EQ(OffsetIn(text, FindNthCharOrLast(text, '.', -1)), 3);
  EXPECT_EQ(FindNthCharOrLast(text, 'x', 1), nullptr);
  // Counting fails for a NUL, but the strrchr fallback returns the terminator at offset 5.
  EXPECT_EQ(OffsetIn(text, FindNthCharOrLast(text, '\0', 1)), 5);
  EXPECT_EQ(FindNthCharOrLast(nullptr, '.', 1), nullptr);
}

TEST(FindNthTest, Views) {
  const std::string_view text = "a.b.c";
  const struct {
    int n;
    std::size_t from_start;
    std::size_t from_end;
  } cases[] = {
      {1, 1, 3}, {2, 3, 1}, {3, npos, npos}, {0, npos, npos}, {-1, npos, npos}};
  for (const auto& c : cases) {
    EXPECT_EQ(FindNth(text, '.', c.n), c.from_start) << c.n;
    EXPECT_EQ(FindNthFromEnd(text, '.', c.n), c.from_end) << c.n;
  }
  // A match at index 0 ends the backward scan without wrapping.
  EXPECT_EQ(FindNthFromEnd(".a", '.', 1), 0u);
  EXPECT_EQ(FindNthFromEnd(".a", '.', 2), npos);
  EXPECT_EQ(FindNthFromEnd("", '.', 1), npos);
}

TEST(FindLineBreakTest, FindsEachKindOrAnEmptyViewAtTheEnd) {
  const struct {
    std::string_view text;
    std::size_t at;
    std::size_t length;
  } cases[] = {{"ab\ncd", 2, 1}, {"ab\r\ncd", 2, 2}, {"ab\rcd", 2, 1},
               {"ab\r", 2, 1},   {"\n\r", 0, 1},     {"abc", 3, 0},
               {"", 0, 0}};
  for (const auto& c : cases) {
    const std::string_view found = FindLineBreak(c.text);
    EXPECT_EQ(found.data(), c.text.data() + c.at) << c.text;
    EXPECT_EQ(found.size(), c.length) << c.text;
  }
}

TEST(FindInDelimitedListTest, MatchesWholeElementsOnly) {
  const struct {
    const char* list;
    const char* item;
    std::ptrdiff_t offset;
  } cases[] = {{"a,b,c", "b", 2},   {"a,b", "a", 0}, {"a,b,c", "c", 4},
               {"a,b,c", "bb", -1}, {"ab", "ab", 0}, {"ab,b", "b", 3},
               {"ba,a", "a", 3},    {"a,b", "", 0},  {"abc", "b", -1},
               {"xb,b,b", "b", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(OffsetIn(c.list, FindInDelimitedList(c.list, c.item, ',')),
              c.offset)
        << c.list << " / " << c.item;
  }
  EXPECT_EQ(FindInDelimitedList(nullptr, "a", ','), nullptr);
  EXPECT_EQ(FindInDelimitedList("a", nullptr, ','), nullptr);
}

TEST(WhitespaceTokenTest, FindsTheFirstRun) {
  const char* text = " \t ab cd";
  const char* end = nullptr;
  EXPECT_EQ(OffsetIn(text, FindWhitespaceToken(text, &end)), 3);
  // end points at the space after "ab".
  EXPECT_EQ(OffsetIn(text, end), 5);

  const char* untouched = text;
  end = untouched;
  EXPECT_EQ(FindWhitespaceToken(" \n ", &end), nullptr);
  EXPECT_EQ(FindWhitespaceToken(nullptr, &end), nullptr);
  // Neither a blank text nor a null text writes *end_ptr.
  EXPECT_EQ(end, untouched);

  const std::string_view view = "  ab\vc";
  // \v counts as whitespace, so the token stops before it.
  EXPECT_EQ(FirstWhitespaceToken(view), "ab");
  EXPECT_EQ(FirstWhitespaceToken(view).data(), view.data() + 2);
  const std::string_view blank = " \f";
  // An all-whitespace view gives an empty token placed at its end.
  EXPECT_EQ(FirstWhitespaceToken(blank).data(), blank.data() + 2);
  EXPECT_TRUE(FirstWhitespaceToken(blank).empty());
}

TEST(WhitespaceTokenDeathTest, NullEndPointerIsFatal) {
  // The regex expects the file tag, the checked condition and the message.
  EXPECT_DEATH(FindWhitespaceToken(nullptr, nullptr),
               "util.*Check end_ptr != nullptr failed: "
               "Precondition violated");
}

TEST(PrefixSuffixTest, ReturnThePositionsAfterAndAt) {
  const char* text = "abc";
  EXPECT_EQ(OffsetIn(text, AfterPrefix(text, 3, "ab", 2)), 2);
  EXPECT_EQ(AfterPrefix(text, 3, "abcd", 4), nullptr);
  EXPECT_EQ(AfterPrefix(text, 3, "b", 1), nullptr);
  EXPECT_EQ(OffsetIn(text, AfterPrefixIgnoreCase(text, 3, "AB", 2)), 2);
  // A length of 1 is shorter than the prefix, so the result is null without comparing.
  EXPECT_EQ(AfterPrefixIgnoreCase(text, 1, "AB", 2), nullptr);
  EXPECT_EQ(OffsetIn(text, SuffixStart(text, 3, "bc", 2)), 1);
  EXPECT_EQ(SuffixStart(text, 3, "b", 1), nullptr);
  // A suffix longer than the text is rejected before any comparison.
  EXPECT_EQ(SuffixStart(text, 3, "xabc", 4), nullptr);
  EXPECT_EQ(OffsetIn(text, SuffixStartIgnoreCase(text, 3, "BC", 2)), 1);
  EXPECT_EQ(OffsetIn(text, SuffixStartIgnoreCase(text, "ABC")), 0);
  EXPECT_EQ(SuffixStartIgnoreCase(text, "xbc"), nullptr);
}

TEST(TextTests, AsciiAndWhitespace) {
  EXPECT_TRUE(IsAscii("", 0));
  EXPECT_TRUE(IsAscii("a\0\x7f", 3));
  EXPECT_FALSE(IsAscii("a\x80", 2));
  EXPECT_TRUE(IsPrintableAscii(""));
  EXPECT_TRUE(IsPrintableAscii(" ~"));
  EXPECT_FALSE(IsPrintableAscii("a\tb"));
  // Byte 127 lies outside 32..126.
  EXPECT_FALSE(IsPrintableAscii("\x7f"));
  EXPECT_FALSE(ContainsWhitespace(""));
  EXPECT_TRUE(ContainsWhitespace("a\vb"));
  EXPECT_FALSE(ContainsWhitespace("ab"));
  EXPECT_TRUE(IsAllWhitespace(""));
  EXPECT_TRUE(IsAllWhitespace(" \t\n\v\f\r"));
  EXPECT_FALSE(IsAllWhitespace(" a "));
}

TEST(TextTests, Identifiers) {
  const struct {
    const char* text;
    bool identifier;
  } cases[] = {{"_a1", true}, {"a", true},    {"1a", false},
               {"", false},   {"a-b", false}, {"a b", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsIdentifier(c.text), c.identifier) << c.text;
    // The C-string and view overloads must agree on each case.
    EXPECT_EQ(IsIdentifier(std::string_view(c.text)), c.identifier) << c.text;
  }
  const char* text = "ab+c";
  EXPECT_EQ(OffsetIn(text, SkipIdentifier(text)), 2);
  EXPECT_EQ(SkipIdentifier("+c"), nullptr);

  std::string_view view = "_x9.y";
  EXPECT_TRUE(ConsumeIdentifier(&view));
  EXPECT_EQ(view, ".y");
  // A failed consume leaves the view unchanged.
  EXPECT_FALSE(ConsumeIdentifier(&view));
  EXPECT_EQ(view, ".y");
}

TEST(CountSubstringsTest, CountsOverlappingOccurrences) {
  EXPECT_EQ(CountSubstrings("aaa", "aa"), 2u);
  // The two matches of "ab" in "abab" do not overlap.
  EXPECT_EQ(CountSubstrings("abab", "ab"), 2u);
  EXPECT_EQ(CountSubstrings("abc", "abcd"), 0u);
  EXPECT_EQ(CountSubstrings("", "a"), 0u);
}

TEST(CountSubstringsDeathTest, EmptySubstringIsFatal) {
  EXPECT_DEATH(CountSubstrings("abc", ""),
               "util.*Check substring.length\\(\\) > 0 failed: ");
}

TEST(SeparateTokenTest, CutsInPlaceLikeStrsep) {
  char text[] = "a,b;;c";
  char* cursor = text;
  // The ";;" yields an empty token between the two delimiters.
  const char* expected[] = {"a", "b", "", "c"};
  for (const char* token : expected) {
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(SeparateToken(&cursor, ",;"), token);
  }
  // After the last token the cursor is null, and a further call returns null.
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(SeparateToken(&cursor, ","), nullptr);
}

TEST(CopyToNewArrayTest, CopiesAndPads) {
  EXPECT_EQ(CopyToNewArray(nullptr), nullptr);
  EXPECT_STREQ(CopyToNewArray("abc").get(), "abc");
  EXPECT_EQ(CopyPrefixToNewArray(nullptr, 3), nullptr);

  const auto prefix = CopyPrefixToNewArray("abcdef", 3);
  EXPECT_STREQ(prefix.get(), "abc");
  // A shorter text is padded with NUL bytes up to n, then ended.
  const auto padded = CopyPrefixToNewArray("ab", 4);
  // strncpy pads "ab" with NUL bytes to 4 bytes, then the terminator makes 5.
  EXPECT_EQ(std::string(padded.get(), 5), std::string("ab\0\0\0", 5));
}

TEST(InsertEveryTest, NeverAppendsAtTheEnd) {
  const struct {
    const char* text;
    std::int64_t interval;
    const char* insertion;
    const char* expected;
  } cases[] = {
      {"abcdefgh", 3, "-", "abc-def-gh"},
      {"abcdef", 3, "-", "abc-def"},
      {"abc", 3, "-", "abc"},
      {"abcd", 1, "::", "a::b::c::d"},
      {"abcd", 0, "-", "abcd"},
      {"abcd", -2, "-", "abcd"},
      {"abcd", 2, "", "abcd"},
      {"", 2, "-", ""},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    InsertEvery(&text, c.interval, c.insertion);
    EXPECT_EQ(text, c.expected) << c.text << " " << c.interval;
  }
}

TEST(SuccessorTest, PrefixImmediateAndSeparator) {
  const std::pair<std::string, std::string> prefix_cases[] = {
      {"ab", "ac"},
      {"a\xff", "b"},
      {"\xff\xff", ""},
      {"", ""},
      {"a\xfe", "a\xff"}};
  for (auto [key, expected] : prefix_cases) {
    PrefixSuccessor(&key);
    EXPECT_EQ(key, expected);
  }
  EXPECT_EQ(ImmediateSuccessor("ab"), std::string("ab\0", 3));

  const struct {
    std::string_view start;
    std::string_view limit;
    std::string_view expected;
  } separator_cases[] = {
      {"abcd", "abzz", "abd"},
      {"abc", "abd", "abc"},
      {"ab", "abc", "ab"},
      {"abc", "ab", "abc"},
      {"a\xff"
       "c",
       "b",
       "a\xff"
       "c"},
      // The candidate must stay below the limit.
      {"abc1", "abd", "abc1"},
      {"a1", "b", "a1"},
      {"a1", "c", "b"},
  };
  for (const auto& c : separator_cases) {
    // Seeded with "old" to show that result is always overwritten, even when start is kept.
    std::string result = "old";
    ShortestSeparator(c.start, c.limit, &result);
    EXPECT_EQ(result, c.expected) << c.start << " / " << c.limit;
  }
}

TEST(FormatToBufferTest, ZeroWhenCutShort) {
  char buffer[4];
  EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%d", 123), 3);
  EXPECT_STREQ(buffer, "123");
  // "abcd" needs 4 bytes plus a NUL. vsnprintf writes "abc" and reports 4, so the result is 0.
  EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%s", "abcd"), 0);
  EXPECT_STREQ(buffer, "abc");
  // An empty result is also reported as 0.
  EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%s", ""), 0);
}

TEST(ReadUntilDelimiterTest, ReadsLineByLine) {
  std::FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  std::fputs("ab\ncd", stream);
  std::rewind(stream);
  std::string line = "old";
  EXPECT_TRUE(ReadUntilDelimiter(stream, &line, '\n'));
  EXPECT_EQ(line, "ab");
  // The last line has no delimiter, so it is returned with false at end of file.
  EXPECT_FALSE(ReadUntilDelimiter(stream, &line, '\n'));
  EXPECT_EQ(line, "cd");
  EXPECT_FALSE(ReadUntilDelimiter(stream, &line, '\n'));
  // The text was cleared before reading, so a call at end of file leaves it empty.
  EXPECT_EQ(line, "");
  std::fclose(stream);
}

}  // namespace
