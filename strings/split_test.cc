/*
 * Tests the tokenizers, number readers, escaped and bracketed splitters, CSV splitter, key/value
 * parsers and text wrappers from strings/split.h by comparing their outputs with expected values,
 * mostly through tables of cases run in a loop. Many tests seed outputs with marker values
 * ("kept", "old", -99), so the expectations also show which calls append, which overwrite and
 * which leave an output untouched. Cursor-based readers are called in sequence on one cursor, so
 * each expectation depends on where the previous call left it. Death tests pin the check messages
 * for a backslash delimiter and a null column vector, and a recording sink captures verbose-level
 * log output.
 */
#include "strings/split.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/testing/recording_log_sink.h"
#include "base/vlog_is_on.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

using Strings = std::vector<std::string>;

// Each call returns the bytes up to the next byte of the delimiter set and moves the cursor past
// that delimiter. The last token sets the cursor to null, and a null cursor gives an empty token
// and stays null.
TEST(ConsumeStringTokenTest, TakesTokensUntilTheCursorIsNull) {
  const char* cursor = "a,,b";
  EXPECT_EQ(ConsumeStringToken(&cursor, ","), "a");
  // Adjacent delimiters yield an empty token rather than being skipped.
  EXPECT_EQ(ConsumeStringToken(&cursor, ","), "");
  EXPECT_EQ(ConsumeStringToken(&cursor, ","), "b");
  EXPECT_EQ(cursor, nullptr);
  EXPECT_EQ(ConsumeStringToken(&cursor, ","), "");
  EXPECT_EQ(cursor, nullptr);

  cursor = "a,b;c";
  // Every byte of the delimiter string acts on its own, so both ";" and "," split.
  EXPECT_EQ(ConsumeStringToken(&cursor, ";,"), "a");
  EXPECT_EQ(ConsumeStringToken(&cursor, ";,"), "b");
  cursor = "a,b";
  // An empty delimiter set makes the whole remaining text one token.
  EXPECT_EQ(ConsumeStringToken(&cursor, ""), "a,b");
  EXPECT_EQ(cursor, nullptr);
}

// On success the cursor ends just past the delimiter, here at text + 3, the "x".
TEST(ConsumeNumberTokenTest, StopsAtADelimiterOrTheEnd) {
  const char* const text = "12,x";
  const char* cursor = text;
  std::int32_t value = 0;
  EXPECT_TRUE(ConsumeDecimalInt32Token(&cursor, ",", &value));
  EXPECT_EQ(value, 12);
  EXPECT_EQ(cursor, text + 3);
  // The value is stored even when what follows refuses it.
  const char* const other = "13;x";
  cursor = other;
  EXPECT_FALSE(ConsumeDecimalInt32Token(&cursor, ",", &value));
  EXPECT_EQ(value, 13);
  // A token whose digits are followed by a byte outside the delimiter set fails and leaves the
  // cursor where it was.
  EXPECT_EQ(cursor, other);

  value = 5;
  cursor = "x1";
  // Text that does not start with a number fails, and so does a null cursor.
  EXPECT_FALSE(ConsumeDecimalIntToken(&cursor, ",", &value));
  cursor = nullptr;
  EXPECT_FALSE(ConsumeDecimalIntToken(&cursor, ",", &value));
}

TEST(ConsumeNumberTokenTest, BasesAndLimits) {
  struct Case {
    const char* text;
    // All unsigned 32-bit readers share this signature, so one table covers the hex-only,
    // prefix-detecting and decimal-only forms.
    bool (*consume)(const char**, const char*, std::uint32_t*);
    std::uint32_t value;
  };
  // ConsumeUint32Token picks the base from the prefix, so "0x10" is 16 and "010" is octal 8, while
  // the decimal form reads "010" as 10. Values past the range saturate, and "-1" read as unsigned
  // gives the maximum.
  const Case unsigned_cases[] = {
      {"ff", ConsumeHexUint32Token, 255},
      {"0x10", ConsumeUint32Token, 16},
      {"010", ConsumeUint32Token, 8},
      {"010", ConsumeDecimalUint32Token, 10},
      {"5000000000", ConsumeUint32Token, 4294967295u},
      {"-1", ConsumeDecimalUint32Token, 4294967295u},
  };
  for (const Case& c : unsigned_cases) {
    const char* cursor = c.text;
    std::uint32_t value = 0;
    EXPECT_TRUE(c.consume(&cursor, ",", &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // Each token here is the whole text, so the cursor ends null.
    EXPECT_EQ(cursor, nullptr) << c.text;
  }

  // Signed values saturate at both 32-bit limits, and leading whitespace, a sign and a hex prefix
  // are accepted together: " -0x10" gives -16.
  const std::pair<const char*, std::int32_t> signed_cases[] = {
      {"3000000000", 2147483647},
      {"-3000000000", std::numeric_limits<std::int32_t>::min()},
      {" -0x10", -16},
      {"+7", 7}};
  for (auto [text, expected] : signed_cases) {
    const char* cursor = text;
    std::int32_t value = 0;
    EXPECT_TRUE(ConsumeIntToken(&cursor, ",", &value)) << text;
    EXPECT_EQ(value, expected) << text;
    // The first call left the cursor null, so it is rewound before the 32-bit form reads the same
    // text.
    cursor = text;
    EXPECT_TRUE(ConsumeInt32Token(&cursor, ",", &value)) << text;
    EXPECT_EQ(value, expected) << text;
  }

  // One cursor crosses three comma-separated tokens, each read at a different width or base. 2^63
  // saturates to the int64 maximum, while 2^64 - 1 fits uint64 exactly.
  const char* cursor = "9223372036854775808,18446744073709551615,ffffffffff";
  std::int64_t big = 0;
  std::uint64_t ubig = 0;
  EXPECT_TRUE(ConsumeDecimalInt64Token(&cursor, ",", &big));
  EXPECT_EQ(big, std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(ConsumeDecimalUint64Token(&cursor, ",", &ubig));
  EXPECT_EQ(ubig, std::numeric_limits<std::uint64_t>::max());
  EXPECT_TRUE(ConsumeHexUint64Token(&cursor, ",", &ubig));
  EXPECT_EQ(ubig, 0xffffffffffu);
  EXPECT_EQ(cursor, nullptr);

  // Space-delimited tokens mix a hex integer, a plain decimal and an exponent form read by the
  // floating-point readers.
  cursor = "0x20 1.5 2.5e1";
  EXPECT_TRUE(ConsumeInt64Token(&cursor, " ", &big));
  EXPECT_EQ(big, 32);
  double d = 0;
  float f = 0;
  EXPECT_TRUE(ConsumeDoubleToken(&cursor, " ", &d));
  EXPECT_EQ(d, 1.5);
  EXPECT_TRUE(ConsumeFloatToken(&cursor, " ", &f));
  EXPECT_EQ(f, 25.0f);
  cursor = "-1";
  // With an empty delimiter set the whole "-1" is the token, and read as unsigned 64-bit it gives
  // the maximum.
  EXPECT_TRUE(ConsumeUint64Token(&cursor, "", &ubig));
  EXPECT_EQ(ubig, std::numeric_limits<std::uint64_t>::max());
}

// A backslash is dropped only before the delimiter or another backslash; before any other byte, or
// as the last byte, it stays. The plain form skips empty tokens, while the AllowEmpty form keeps
// them, so "" gives one empty token and "," gives two.
TEST(SplitEscapedTest, EscapesAndEmptyTokens) {
  const struct {
    std::string_view text;
    Strings tokens;
    Strings with_empty;
  } cases[] = {
      {"a\\,b,c", {"a,b", "c"}, {"a,b", "c"}},
      {"a\\\\b", {"a\\b"}, {"a\\b"}},
      {"a\\nb", {"a\\nb"}, {"a\\nb"}},
      {"a,,b,", {"a", "b"}, {"a", "", "b", ""}},
      {"", {}, {""}},
      {",", {}, {"", ""}},
      {"ab\\", {"ab\\"}, {"ab\\"}},
      {"\\,", {","}, {","}},
      {"\\\\,x", {"\\", "x"}, {"\\", "x"}},
  };
  for (const auto& c : cases) {
    // Seeding with "kept" shows that the plain form appends after existing entries.
    Strings tokens = {"kept"};
    SplitEscaped(c.text, ',', &tokens);
    Strings expected = {"kept"};
    expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
    EXPECT_EQ(tokens, expected) << c.text;

    Strings with_empty;
    SplitEscapedAllowEmpty(c.text, ',', &with_empty);
    EXPECT_EQ(with_empty, c.with_empty) << c.text;

    // The set form yields the same tokens as the plain form, empty ones excluded.
    std::set<std::string> set;
    SplitEscapedToSet(c.text, ',', &set);
    EXPECT_EQ(set, std::set<std::string>(c.tokens.begin(), c.tokens.end()));
  }
}

TEST(SplitEscapedTest, ByteSetDelimiters) {
  // Any byte of the ByteSet delimits, and an escaped member stays in its token.
  const ByteSet delimiters(",;");
  Strings tokens;
  SplitEscaped("a;b\\;c,d", delimiters, &tokens);
  EXPECT_THAT(tokens, ElementsAre("a", "b;c", "d"));
  tokens.clear();
  SplitEscapedAllowEmpty("a;,b", delimiters, &tokens);
  EXPECT_THAT(tokens, ElementsAre("a", "", "b"));
  std::set<std::string> set;
  SplitEscapedToSet("b;a,b", delimiters, &set);
  EXPECT_THAT(set, ElementsAre("a", "b"));
}

TEST(SplitEscapedDeathTest, BackslashDelimiterIsFatal) {
  // The pattern is a regular expression, so the backslash and parentheses of the check message are
  // escaped once for C++ and again for the regex.
  const char* const expected =
      "split.*Check !delimiter_check\\('\\\\\\\\'\\) failed: "
      "\\\\ is not allowed as a delimiter\\.";
  Strings tokens;
  std::set<std::string> set;
  EXPECT_DEATH(SplitEscaped("a", '\\', &tokens), expected);
  // A backslash anywhere in a ByteSet is as fatal as a single backslash delimiter.
  EXPECT_DEATH(SplitEscapedAllowEmpty("a", ByteSet(",\\"), &tokens), expected);
  EXPECT_DEATH(SplitEscapedToSet("a", '\\', &set), expected);
}

// Each bound is written only when its number is present, so a missing bound keeps the caller's
// value. Any failure writes neither bound, even when the start parsed, as "5-b" shows. Text after
// a complete range is ignored, and a start past the int32 range fails.
TEST(ParseIntegerRangeTest, WritesOnlyWhatIsPresent) {
  constexpr std::int32_t kUnset = -99;
  const struct {
    std::string_view text;
    bool ok;
    std::int32_t start;
    std::int32_t end;
  } cases[] = {
      {"5-10", true, 5, 10},
      {"-10", true, kUnset, 10},
      {"5-", true, 5, kUnset},
      {"7", true, 7, kUnset},
      {"5-10 and more", true, 5, 10},
      {"", true, kUnset, kUnset},
      {"-", true, kUnset, kUnset},
      {"a-5", false, kUnset, kUnset},
      {"5-b", false, kUnset, kUnset},
      {"-5-7", false, kUnset, kUnset},
      {"x", false, kUnset, kUnset},
      {"+3-4", true, 3, 4},
      {"3000000000-1", false, kUnset, kUnset},
      // Leading whitespace is skipped; whitespace alone reads nothing.
      {"  5-10", true, 5, 10},
      {" ", false, kUnset, kUnset},
      {"\t-3", true, kUnset, 3},
  };
  for (const auto& c : cases) {
    // Both outputs start at kUnset so the expectations can tell which ones the call wrote.
    std::int32_t start = kUnset;
    std::int32_t end = kUnset;
    EXPECT_EQ(ParseIntegerRange(c.text, &start, &end), c.ok) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

// The returned pointer sits just past the last number read, here at the "x", and the numbers are
// appended after the existing 0.
TEST(ReadLeadingListTest, StopsAfterTheLastNumber) {
  const char* text = "1 2 3x";
  std::vector<std::int32_t> values = {0};
  EXPECT_EQ(ReadLeadingInt32List(text, &values), text + 5);
  EXPECT_THAT(values, ElementsAre(0, 1, 2, 3));

  text = "1,2";
  values.clear();
  // A comma is not a separator, so reading stops after "1".
  EXPECT_EQ(ReadLeadingInt32List(text, &values), text + 1);
  EXPECT_THAT(values, ElementsAre(1));

  text = "x1";
  values.clear();
  EXPECT_EQ(ReadLeadingInt32List(text, &values), text);
  EXPECT_THAT(values, IsEmpty());

  // Whitespace after the last number is where reading stopped.
  text = "4 9999999999 ";
  values.clear();
  EXPECT_EQ(ReadLeadingInt32List(text, &values), text + 12);
  // A number past the int32 range saturates to the maximum rather than ending the list.
  EXPECT_THAT(values, ElementsAre(4, 2147483647));

  std::vector<std::int64_t> wide;
  text = " 9999999999\t-2\n";
  // The 64-bit form skips the leading space and the tab between numbers, then stops at the final
  // newline, index 14.
  EXPECT_EQ(ReadLeadingInt64List(text, &wide), text + 14);
  EXPECT_THAT(wide, ElementsAre(9999999999, -2));
}

// The key is everything before the key delimiter, untrimmed ("k " in the spaced case). The rest is
// split on the value delimiters with empty values dropped, and the call fails when no value
// remains. A line without the key delimiter fails with the key cleared. In "k==a=b" the second "="
// does not reach the value, while later ones do.
TEST(ParseKeyAndValuesTest, KeysAndValues) {
  const struct {
    std::string_view line;
    std::string_view value_delimiters;
    bool ok;
    std::string key;
    Strings values;
  } cases[] = {
      {"k=a,b,,c", ",", true, "k", {"a", "b", "c"}},
      {"k=", ",", false, "k", {}},
      {"=v", ",", true, "", {"v"}},
      {"kv", ",", false, "", {}},
      {"k=,,,", ",", false, "k", {}},
      {"k==a=b", "", true, "k", {"a=b"}},
      {"k = a b", " ", true, "k ", {"a", "b"}},
      {"", ",", false, "", {}},
  };
  for (const auto& c : cases) {
    // Both outputs are seeded with "old" to show that every case, failing ones included,
    // overwrites them.
    std::string key = "old";
    Strings values = {"old"};
    EXPECT_EQ(ParseKeyAndValues(c.line, "=", c.value_delimiters, &key, &values),
              c.ok)
        << c.line;
    EXPECT_EQ(key, c.key) << c.line;
    EXPECT_EQ(values, c.values) << c.line;
  }
  std::string key = "old";
  Strings values;
  // An empty key delimiter fails and clears the key.
  EXPECT_FALSE(ParseKeyAndValues("k=v", "", ",", &key, &values));
  EXPECT_EQ(key, "");
}

// The vector is replaced, not appended to. Each non-empty piece adds one pair even when it fails:
// a piece without the key delimiter adds an empty pair, and one with an empty value keeps its key.
// Parsing goes on past a failure, and the result is false when any piece failed.
TEST(ParseKeyValuePairsTest, EveryPieceGivesAPair) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"old", "old"}};
  EXPECT_TRUE(ParseKeyValuePairs("a:1,b:2", ":", ",", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1"), Pair("b", "2")));

  EXPECT_FALSE(ParseKeyValuePairs("a:1,b", ":", ",", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1"), Pair("", "")));

  EXPECT_FALSE(ParseKeyValuePairs("a:,b:2", ":", ",", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", ""), Pair("b", "2")));

  // Empty pieces between pair delimiters are skipped.
  EXPECT_TRUE(ParseKeyValuePairs("a:1,,b:2", ":", ",", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1"), Pair("b", "2")));

  EXPECT_TRUE(ParseKeyValuePairs("", ":", ",", &pairs));
  EXPECT_THAT(pairs, IsEmpty());

  // Without pair delimiters the line is one piece, even when empty.
  EXPECT_TRUE(ParseKeyValuePairs("a:1,b:2", ":", "", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("a", "1,b:2")));
  // Here the single empty piece is parsed and fails, adding one empty pair.
  EXPECT_FALSE(ParseKeyValuePairs("", ":", "", &pairs));
  EXPECT_THAT(pairs, ElementsAre(Pair("", "")));
}

// Parse failures are logged only when the verbose level is at least 1, with a message naming the
// failing line; successful parses log nothing.
TEST(ParseKeyValueLoggingTest, FailuresAreVerboseLevelOne) {
  const struct {
    std::int32_t v;
    std::string_view line;
    std::vector<std::string> logged;
  } cases[] = {
      {0, "kv", {}},
      {1, "kv", {"cannot parse key from line: kv"}},
      {1, "k=", {"cannot parse value from line: k="}},
      {1, "k=,,", {"cannot parse value from line: k=,,"}},
      {1, "k=a", {}},
  };
  for (const auto& c : cases) {
    // The saver restores the verbose flag at the end of each iteration, and the sink records only
    // while it is in scope.
    absl::FlagSaver saver;
    absl::SetFlag(&FLAGS_v, c.v);
    base::testing::ScopedRecordingLogSink sink;
    std::string key;
    Strings values;
    ParseKeyAndValues(c.line, "=", ",", &key, &values);
    EXPECT_EQ(sink.texts(), c.logged) << c.v << " " << c.line;
  }

  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_v, 1);
  base::testing::ScopedRecordingLogSink sink;
  std::vector<std::pair<std::string, std::string>> pairs;
  EXPECT_FALSE(ParseKeyValuePairs("a:1,b", ":", ",", &pairs));
  const auto entries = sink.entries();
  ASSERT_EQ(entries.size(), 1u);
  // For key/value pairs the message names only the failing piece, while the full log text also
  // contains "split:".
  EXPECT_EQ(entries[0].text_message, "cannot parse key from line: b");
  EXPECT_THAT(entries[0].text, HasSubstr("split:"));
}

// SplitCsvLine writes into the buffer and returns pointers into it, so the columns are copied into
// strings before `line`, taken by value, is destroyed.
Strings SplitCsv(std::string line, char delimiter) {
  std::vector<char*> columns;
  SplitCsvLine(line.data(), delimiter, &columns);
  return Strings(columns.begin(), columns.end());
}

// Unquoted columns are trimmed of surrounding whitespace; a whitespace-only line gives one empty
// column, and an empty line gives none. Inside quotes a doubled quote is a literal quote and the
// delimiter is ordinary. Bytes after the closing quote are dropped, and an unclosed quote runs to
// the end. With the tab delimiter the quoted case keeps its quotes.
TEST(SplitCsvLineTest, Columns) {
  const struct {
    std::string line;
    char delimiter;
    Strings columns;
  } cases[] = {
      {"a b, c", ',', {"a b", "c"}},
      {"a,", ',', {"a", ""}},
      {",a", ',', {"", "a"}},
      {"   ", ',', {""}},
      {"", ',', {}},
      {" \"x,y\" ,z", ',', {"x,y", "z"}},
      {"\"say \"\"hi\"\"\"", ',', {"say \"hi\""}},
      {"\"a\"lost,b", ',', {"a", "b"}},
      {"\"open,b", ',', {"open,b"}},
      {"\"a\",", ',', {"a", ""}},
      {"a\t\tb", '\t', {"a", "", "b"}},
      {"\"a\"\t b ", '\t', {"\"a\"", "b"}},
      {"a,b,,", ',', {"a", "b", "", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitCsv(c.line, c.delimiter), c.columns) << c.line;
  }

  char line[] = "x,y";
  std::vector<char*> columns;
  // Without a delimiter argument a comma splits, and the column pointers land inside the caller's
  // buffer.
  SplitCsvLine(line, &columns);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0], line);
  EXPECT_EQ(columns[1], line + 2);

  Strings strings = {"kept"};
  // The 9-byte string holds a NUL after the quoted "b", which ends the line, so ",c" is never
  // read; the columns are appended after "kept".
  SplitCsvLineToStrings(std::string("a,\"b\"\0,c", 9), ',', &strings);
  EXPECT_THAT(strings, ElementsAre("kept", "a", "b"));
}

// Delimiters inside an open group are not split on, and the quoted "d,e" also stays whole. The
// pointer result is null when the groups balance; otherwise it points at the fault: an unmatched
// closer (offset 1), a closer of the wrong kind (offset 3), or the end of a line left open (offset
// 5). After a fault the rest of the line stays in the last column. With escapes, a backslash hides
// the next bracket or delimiter and stays in the column.
TEST(SplitBracketedLineTest, GroupsHideTheDelimiter) {
  const struct {
    std::string line;
    const char* pairs;
    bool escapes;
    Strings columns;
    std::ptrdiff_t stop;  // -1: balanced
  } cases[] = {
      {"f(a,b),c", "()", false, {"f(a,b)", "c"}, -1},
      {"a),b", "()", false, {"a),b"}, 1},
      {"f(a,b", "()", false, {"f(a,b"}, 5},
      {"[a,(b,c)],\"d,e\",f",
       "[]()\"",
       false,
       {"[a,(b,c)]", "\"d,e\"", "f"},
       -1},
      {"(a,]b)", "()[]", false, {"(a,]b)"}, 3},
      {"\\(a,b", "()", true, {"\\(a", "b"}, -1},
      {"\\(a,b", "()", false, {"\\(a,b"}, 5},
      {"a\\,b,c", "()", true, {"a\\,b", "c"}, -1},
      {"", "()", false, {""}, -1},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    std::vector<char*> columns;
    char* const stop =
        c.escapes
            ? SplitBracketedLineWithEscapes(line.data(), ',', c.pairs, &columns)
            : SplitBracketedLine(line.data(), ',', c.pairs, &columns);
    // A null stop is mapped to -1 so it matches the table's marker for balanced lines.
    EXPECT_EQ(stop == nullptr ? -1 : stop - line.data(), c.stop) << c.line;
    EXPECT_EQ(Strings(columns.begin(), columns.end()), c.columns) << c.line;

    std::vector<std::string_view> views;
    // The view overloads report balance as a bool, and their columns are compared only for
    // balanced lines.
    const bool balanced =
        c.escapes ? SplitBracketedLineWithEscapes(c.line, ',', c.pairs, &views)
                  : SplitBracketedLine(c.line, ',', c.pairs, &views);
    EXPECT_EQ(balanced, c.stop == -1) << c.line;
    if (balanced) {
      EXPECT_EQ(Strings(views.begin(), views.end()), c.columns) << c.line;
    }
  }
}

// A null column vector fails a check in both the buffer and the view overloads.
TEST(SplitBracketedLineDeathTest, NullColumnsAreFatal) {
  char line[] = "a,b";
  EXPECT_DEATH(SplitBracketedLine(line, ',', "()", nullptr),
               "split.*Check cols != nullptr failed: ");
  EXPECT_DEATH(
      SplitBracketedLineWithEscapes(std::string_view("a"), ',', "()", nullptr),
      "split.*Check cols != nullptr failed: ");
}

// Lines hold at most `length` bytes and break before a whitespace byte, which starts the next
// line; without whitespace the cut is hard. A positive `max_lines` caps the count, and a clipped
// last line ends in "..." within its length ("ab..." for length 5), though at length 3 no ellipsis
// appears. A length of 0 or less gives no lines, and empty text gives one empty line.
TEST(WrapIntoLinesTest, BreaksAtWhitespace) {
  const struct {
    const char* text;
    int length;
    int max_lines;
    Strings lines;
  } cases[] = {
      {"hello world", 6, 0, {"hello", " world"}},
      {"abcdefgh", 5, 1, {"ab..."}},
      {"abcdefgh", 5, 0, {"abcde", "fgh"}},
      {"abcdefgh", 3, 2, {"abc", "def"}},
      {"hello", 0, 0, {}},
      {"hello", -1, 0, {}},
      {"", 5, 0, {""}},
      {"abc", 3, 1, {"abc"}},
      {"aa bb cc dd", 5, 2, {"aa bb", " c..."}},
      // Only the last 12 bytes of a long line are searched for a break.
      {"a bcdefghijklmnopqrstuvwxyz",
       14,
       0,
       {"a bcdefghijklm", "nopqrstuvwxyz"}},
      {"abcdefghijklmnopqrstuvwxy z",
       14,
       0,
       {"abcdefghijklmn", "opqrstuvwxy z"}},
      {"abcd efghijklmnopqrstuvwxyz",
       14,
       0,
       {"abcd", " efghijklmnopq", "rstuvwxyz"}},
  };
  // In the last rows, the space at index 1 lies outside bytes 2 to 13, the ones searched for a
  // 14-byte cut, so that line is cut hard; the space at index 4 lies inside them and becomes the
  // break.
  for (const auto& c : cases) {
    Strings lines;
    WrapIntoLines(c.text, c.length, c.max_lines, &lines);
    EXPECT_EQ(lines, c.lines) << c.text << " " << c.length;
  }
}

// Text longer than `length` is cut at a whitespace byte near the cut and ends in "...", all within
// `length`: "hello world foo" at 10 becomes "hello...". At length 3 the cut is plain, giving
// "abc", and text that fits is unchanged. The NUL row stays whole at length 2, so the length
// measured ends at the first NUL.
TEST(ClipWithEllipsisTest, ClipsAtWhitespaceNearTheCut) {
  const struct {
    std::string text;
    std::int64_t length;
    std::string expected;
  } cases[] = {
      {"hello world foo", 10, "hello..."},
      {"abcdef", 3, "abc"},
      {"abcdef", 6, "abcdef"},
      {"abcdefgh", 4, "a..."},
      {"abcdef", 0, ""},
      // A negative length clips everything instead of failing.
      {"abcdef", -5, ""},
      {std::string("ab\0cdef", 7), 2, std::string("ab\0cdef", 7)},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    ClipWithEllipsis(&text, c.length);
    EXPECT_EQ(text, c.expected) << c.text << " " << c.length;
  }
}

}  // namespace
