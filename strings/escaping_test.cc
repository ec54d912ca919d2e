/*
 * Tests the escaping functions both by their results and by what they log. Each decoding case runs
 * under its own ScopedRecordingLogSink, so its messages can be matched exactly. The C-unescape
 * table covers every escape form, its limits and each error message. Further tests cover embedded
 * NULs, the buffer and in-place forms, a null output, and the backslash, search, UTF-8 and Base64
 * helpers.
 */
#include "strings/escaping.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/recording_log_sink.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using namespace std::string_literals;

// One decoding case: the input, the exact bytes expected, and the log texts expected in order.
struct UnescapeCase {
  std::string source;
  std::string decoded;
  std::vector<std::string> errors;
};

TEST(CUnescapeTest, DecodesAndReportsEachEscape) {
  // Error cases also check what survives. Bytes of a rejected escape vanish, while bytes the
  // escape did not read decode as plain text. Examples are the 'z' after \x100 and the final "FF"
  // of \UFFFFFFFF.
  const UnescapeCase cases[] = {
      {R"(\101\x41\u0041)", "AAA", {}},
      {R"(\0)", "\0"s, {}},
      {R"(\1234)", "S4", {}},
      {R"(\a\b\f\n\r\t\v\\\'\"\?)", "\a\b\f\n\r\t\v\\'\"?", {}},
      {R"(\x0041)", "A", {}},
      {R"(\XfF)", "\xff", {}},
      {R"(\u00e9)", "\xC3\xA9", {}},
      {R"(\u20AC)", "\xE2\x82\xAC", {}},
      {R"(\U0001F600)", "\xF0\x9F\x98\x80", {}},
      {R"(\U0010FFFF)", "\xF4\x8F\xBF\xBF", {}},
      {R"(a\400b)", "ab", {R"(Value of \400 exceeds 8 bits)"}},
      {R"(\x100z)", "z", {R"(Value of \x100 exceeds 8 bits)"}},
      // However long the run, its value never wraps back into a byte.
      {R"(\x10000000041)", "", {R"(Value of \x10000000041 exceeds 8 bits)"}},
      {R"(\xg)", "g", {R"(\x cannot be followed by a non-hex digit: \xg)"}},
      {R"(a\x)", "a", {R"(String cannot end with \x)"}},
      {R"(\u12g)", "g", {R"(\u must be followed by 4 hex digits: \u12)"}},
      {R"(\U1234)", "", {R"(\U must be followed by 8 hex digits: \U1234)"}},
      {R"(\uD800)", "", {R"(surrogate character (0xD800-DFFF): \uD800)"}},
      {R"(\U0000DFFF)",
       "",
       {R"(surrogate character (0xD800-DFFF): \U0000DFFF)"}},
      {R"(\U00110000)",
       "",
       {R"(Value of \U00110000 exceeds Unicode limit (0x10FFFF))"}},
      {R"(\UFFFFFFFF)",
       "FF",
       {R"(Value of \UFFFFFF exceeds Unicode limit (0x10FFFF))"}},
      {R"(\q.)", ".", {R"(Unknown escape sequence: \q)"}},
      {R"(ab\)", "ab", {R"(String cannot end with \: ab\)"}},
  };
  // A fresh sink for each case keeps one case's messages out of the next.
  for (const UnescapeCase& c : cases) {
    base::testing::ScopedRecordingLogSink sink;
    EXPECT_EQ(CUnescape(c.source), c.decoded) << c.source;
    EXPECT_EQ(sink.texts(), c.errors) << c.source;
  }
}

TEST(CUnescapeTest, ErrorsAreLoggedAtErrorUnderTheLibraryFileName) {
  base::testing::ScopedRecordingLogSink sink;
  CUnescape(R"(\q)");
  ASSERT_EQ(sink.entries().size(), 1u);
  // Checks the recorded severity value and that the text carries the last part of the library's
  // file name followed by a colon.
  EXPECT_EQ(sink.entries()[0].severity, 2);
  EXPECT_THAT(sink.entries()[0].text, ::testing::HasSubstr(" escaping:"));
}

TEST(CUnescapeTest, EmbeddedNulBytesAreData) {
  base::testing::ScopedRecordingLogSink sink;
  // The std::string literals keep their NULs, and CUnescape decodes the full size of its argument.
  EXPECT_EQ(CUnescape("a\0\\n\0b"s), "a\0\n\0b"s);
  // A backslash before a NUL is an unknown escape that consumes the NUL, so only "x" remains.
  EXPECT_EQ(CUnescape("\\\0x"s), "x");  // an unknown escape, not the end
  EXPECT_THAT(sink.texts(), ElementsAre("Unknown escape sequence: \\\0"s));
}

TEST(CUnescapeTest, BufferFormStopsAtNulAndMayWorkInPlace) {
  // The NUL inside the array ends the source as strlen sees it, so the \t after it is never
  // decoded. Decoding in place leaves "xA\n", three bytes.
  char buffer[] = "x\\x41\\n\0\\t";
  EXPECT_EQ(CUnescapeToBuffer(buffer, buffer), 3);
  EXPECT_STREQ(buffer, "xA\n");

  char dest[16];
  // The four UTF-8 bytes of U+1F600 plus '!' make 5.
  EXPECT_EQ(CUnescapeToBuffer(R"(\U0001F600!)", dest), 5);
  EXPECT_STREQ(dest, "\xF0\x9F\x98\x80!");
}

TEST(CUnescapeTest, StringFormReplacesTheOutputEvenWhenItIsTheSource) {
  std::string text = R"(old\ttext)";
  // Nine source bytes become eight when \t turns into one tab, decoded in place.
  EXPECT_EQ(CUnescapeString(text, &text), 8);
  EXPECT_EQ(text, "old\ttext");

  std::string dest = "previous contents";
  // Earlier contents of dest are dropped, not appended to.
  EXPECT_EQ(CUnescapeString("z", &dest), 1);
  EXPECT_EQ(dest, "z");
}

TEST(CUnescapeDeathTest, NoOutputStringIsFatal) {
  // The pattern expects the file name and the failed check text.
  EXPECT_DEATH(CUnescapeString("a", nullptr), "escaping:.*Check failed: dest");
}

TEST(BackslashEscapeTest, EscapesOnlyTheChosenBytes) {
  std::string out = ">";
  // The backslash already before 'c' is not doubled, and the output is appended after '>'.
  BackslashEscape("a,b\\c", ',', &out);
  EXPECT_EQ(out, R"(>a\,b\c)");

  out.clear();
  // With the backslash in the set, it is escaped like any other member.
  BackslashEscape(",a;\\", ByteSet(",;\\"), &out);
  EXPECT_EQ(out, R"(\,a\;\\)");
}

TEST(BackslashUnescapeTest, KeepsOtherEscapesAndATrailingBackslash) {
  std::string out;
  BackslashUnescape(R"(a\,b\q\)", ',', &out);
  EXPECT_EQ(out, R"(a,b\q\)");

  out.clear();
  // Only the last backslash of the run pairs with ',', so two backslashes remain before it; \y
  // keeps its backslash.
  BackslashUnescape(R"(\\\,x\;\y)", ByteSet(",;"), &out);
  EXPECT_EQ(out, R"(\\,x;\y)");
}

TEST(BackslashEscapeTest, UnescapeUndoesEscape) {
  const ByteSet special(",:\\");
  // The round trip holds because the backslash is in the set: every original backslash is doubled,
  // so unescaping can tell them apart.
  const std::string text = "a\\,b:\\\\c,";
  std::string escaped, restored;
  BackslashEscape(text, special, &escaped);
  BackslashUnescape(escaped, special, &restored);
  EXPECT_EQ(restored, text);
}

TEST(FindFirstUnescapedTest, FindsTheFirstByteNoBackslashEscapes) {
  constexpr std::size_t npos = std::string_view::npos;
  struct Case {
    std::string_view text;
    char sought;
    std::size_t expected;
  };
  // The cases cover a skipped escaped match, a doubled backslash that leaves the next byte
  // unescaped, an empty text, and the backslash itself sought.
  const Case cases[] = {
      {R"(a\,b,c)", ',', 4}, {R"(\\,)", ',', 2},   {"", ',', npos},
      {R"(a\,)", ',', npos}, {R"(\\\x)", '\\', 2}, {R"(\\)", '\\', npos},
      {R"(a\)", '\\', 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFirstUnescaped(c.text, c.sought), c.expected) << c.text;
  }
  EXPECT_EQ(FindFirstUnescaped(R"(\,\;x;)", ByteSet(",;")), 5u);
  // The backslash-comma and backslash-backslash pairs are skipped, which leaves the comma at 4.
  EXPECT_EQ(FindFirstUnescaped(R"(\,\\,)", ByteSet(",\\")), 4u);
  EXPECT_EQ(FindFirstUnescaped(R"(\,\x)", ByteSet(",\\")), 2u);
}

TEST(EncodeUtf8CharTest, WritesOneToFourBytes) {
  struct Case {
    std::uint32_t code_point;
    std::string_view utf8;
  };
  // The first and last code point of each UTF-8 length.
  const Case cases[] = {{0x41, "A"},
                        {0x7F, "\x7F"},
                        {0x80, "\xC2\x80"},
                        {0x7FF, "\xDF\xBF"},
                        {0x800, "\xE0\xA0\x80"},
                        {0xFFFF, "\xEF\xBF\xBF"},
                        {0x10000, "\xF0\x90\x80\x80"},
                        {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
  for (const Case& c : cases) {
    char buffer[4];
    const int length = EncodeUtf8Char(buffer, c.code_point);
    EXPECT_EQ(std::string_view(buffer, length), c.utf8) << c.code_point;
  }
}

TEST(Base64EscapeUnpaddedTest, EncodesWithoutPadding) {
  // Tails of 0, 1 and 2 bytes, and bytes above 0x7F. out starts non-empty to show that it is
  // replaced.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},        {"a", "YQ"},        {"ab", "YWI"},
      {"abc", "YWJj"}, {"abcd", "YWJjZA"}, {"\xFF\xFE\xFD", "//79"}};
  for (const auto& [raw, encoded] : cases) {
    std::string out = "stale";
    Base64EscapeUnpadded(raw, &out);
    EXPECT_EQ(out, encoded) << raw;
  }
}

}  // namespace
