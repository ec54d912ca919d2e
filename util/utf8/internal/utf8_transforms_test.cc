/*
 * Runs the UTF-8 transforms through their string and buffer forms and checks the exact bytes
 * produced, the consumed and written counts, and the offset maps. ScopedRecordingLogSink captures
 * the ERROR line that invalid input produces, so the tests can check what is logged and how often.
 * Several tests repeat a character whose result is longer than its source, which makes the output
 * outgrow the source's length. LowerCaseWidthKanaToString from case_replace.h is tested here as
 * well.
 */
#include "util/utf8/internal/utf8_transforms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "absl/strings/escaping.h"
#include "base/log_severity.h"
#include "base/testing/recording_log_sink.h"
#include "util/utf8/internal/case_replace.h"

namespace {

using base::testing::ScopedRecordingLogSink;
using testing::ElementsAre;
using testing::IsEmpty;

// Folding turns both sharp s forms into "ss", while lowercase maps the capital to the small one
// and uppercase leaves the small one unchanged.
TEST(CaseTransformsTest, StringForms) {
  const std::string kSharpS = "\xC3\x9F";
  const std::string kCapitalSharpS = "\xE1\xBA\x9E";
  EXPECT_EQ(FoldCaseUTF8String(kSharpS), "ss");
  EXPECT_EQ(FoldCaseUTF8String(kCapitalSharpS), "ss");
  EXPECT_EQ(FoldCaseUTF8String("Stra" + kSharpS + "E \xEF\xAC\x81"),
            "strasse fi");  // U+FB01
  EXPECT_EQ(LowerCaseUTF8String(kCapitalSharpS), kSharpS);
  EXPECT_EQ(LowerCaseUTF8String("Stra" + kSharpS + "E"),
            "stra" + kSharpS + "e");
  EXPECT_EQ(LowerCaseUTF8String("\xC4\xB0"), "i");  // U+0130
  EXPECT_EQ(UpperCaseUTF8String("stra" + kSharpS + "e"),
            "STRA" + kSharpS + "E");
  EXPECT_EQ(TitleCaseUTF8String("\xC7\x86"), "\xC7\x85");
  EXPECT_EQ(TitleCaseUTF8String("\xC7\x84"), "\xC7\x85");
  EXPECT_EQ(FoldCaseUTF8String(""), "");
}

// Each of the 100 two-byte characters becomes three bytes, so a 200-byte source gives 300 bytes of
// output.
TEST(CaseTransformsTest, StringFormsGrowPastTheirFirstBuffer) {
  // U+023A lowers to U+2C65, one byte longer each time.
  std::string growing;
  std::string lowered;
  for (int i = 0; i < 100; ++i) {
    growing += "\xC8\xBA";
    lowered += "\xE2\xB1\xA5";
  }
  EXPECT_EQ(LowerCaseUTF8String(growing), lowered);
  // U+0390 folds to three characters, six bytes.
  std::string folding;
  std::string folded;
  // 50 two-byte characters fold to six bytes each: 100 bytes in, 300 bytes out.
  for (int i = 0; i < 50; ++i) {
    folding += "\xCE\x90";
    folded += "\xCE\xB9\xCC\x88\xCC\x81";
  }
  EXPECT_EQ(FoldCaseUTF8String(folding), folded);
}

TEST(CaseTransformsTest, WidthAndKanaFolding) {
  // The 6 source bytes (a half-width letter and its mark) become one 3-byte character, and the map
  // records that change.
  OffsetMap map;
  EXPECT_EQ(
      LowerCaseFoldWidthUTF8String("\xEF\xBD\xB6\xEF\xBE\x9E", true, &map),
      "\xE3\x82\xAC");
  EXPECT_EQ(map.DebugString(), "{Offsetmap icu::Edits: =3 -3}");
  EXPECT_EQ(LowerCaseFoldWidthUTF8String("\xEF\xBC\xA1", true, nullptr), "a");
  // The fold_kana flag governs only katakana, so the full-width letter is folded and lowered
  // either way.
  EXPECT_EQ(LowerCaseFoldWidthUTF8String("\xEF\xBC\xA1", false, nullptr), "a");
  // Without kana folding the half-width letters stay.
  EXPECT_EQ(LowerCaseFoldWidthUTF8String("\xEF\xBD\xB6", false, nullptr),
            "\xEF\xBD\xB6");
  EXPECT_EQ(
      LowerCaseFoldWidthUTF8String("\xEF\xBE\x8A\xEF\xBE\x9F", true, nullptr),
      "\xE3\x83\x91");
}

// The source is 6 bytes and the output "abac" is 4, so positions after the full-width letter move
// back by 2. Output offset 3 ('c') maps back to source offset 5, and forward again to 3.
TEST(CaseTransformsTest, OffsetMapsCoverTheWholeText) {
  OffsetMap map;
  // "AB", a full-width A (3 bytes into 1), "c".
  EXPECT_EQ(LowerCaseFoldWidthUTF8String("AB\xEF\xBC\xA1"
                                         "c",
                                         false, &map),
            "aba"
            "c");
  EXPECT_EQ(map.MapBack(2), 2);
  EXPECT_EQ(map.MapBack(3), 5);
  EXPECT_EQ(map.MapForward(5), 3);

  OffsetMap lower_map;
  char output[16];
  int32_t consumed, written;
  const std::string text =
      "Ab\xC8\xBA"
      "C";
  // The 5-byte source lowers to 6 bytes, so output offset 5 ('c') maps back to source offset 4.
  LowerCaseUTF8(text.data(), static_cast<int32_t>(text.size()), output,
                sizeof(output), &consumed, &written, &lower_map);
  EXPECT_EQ(std::string(output, written),
            "ab\xE2\xB1\xA5"
            "c");
  EXPECT_EQ(consumed, 5);
  EXPECT_EQ(lower_map.MapBack(5), 4);
}

TEST(CaseTransformsTest, BufferFormsNeedRoomForTheSource) {
  char output[8];
  // The counts start at -1 to show that the call really sets them to 0 when the capacity of 8 is
  // below the length of 9.
  int32_t consumed = -1, written = -1;
  FoldCaseUTF8("ABCDEFGHI", 9, output, sizeof(output), &consumed, &written);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(written, 0);
  UpperCaseUTF8("abc", 3, output, sizeof(output), &consumed, &written);
  EXPECT_EQ(std::string(output, written), "ABC");
  EXPECT_EQ(consumed, 3);
  // A growing character that does not fit is left for the next call.
  LowerCaseUTF8("ab\xC8\xBA", 4, output, 4, &consumed, &written, nullptr);
  EXPECT_EQ(std::string(output, written), "ab");
  EXPECT_EQ(consumed, 2);
}

TEST(CaseTransformsTest, InvalidInputIsLoggedAndRepairedFirst) {
  ScopedRecordingLogSink sink;
  // 0xFF becomes a space before folding, so "A\xFF" "B" comes out as "a b".
  EXPECT_EQ(FoldCaseUTF8String("A\xFF"
                               "B"),
            "a b");
  // Both bytes of the truncated sequence become spaces, so the output keeps the source's length of
  // 3.
  EXPECT_EQ(UpperCaseUTF8String("a\xE4\xB8"), "A  ");
  const auto entries = sink.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].severity, base::ERROR);
  // A hex digit after a hexadecimal escape is escaped too.
  EXPECT_EQ(entries[0].text_message, "Invalid UTF-8: A\\xff\\x42");
  // The full log text carries the "unilib:" prefix, while text_message holds only the message.
  EXPECT_THAT(entries[0].text, testing::HasSubstr("unilib:"));
  EXPECT_EQ(entries[1].text_message, "Invalid UTF-8: a\\xe4\\xb8");
}

TEST(CaseTransformsTest, FoldCaseLogsOnlyTheStartOfLongInput) {
  ScopedRecordingLogSink sink;
  const std::string text = "\xFF" + std::string(300, 'a');
  char output[301];
  int32_t consumed, written;
  // The capacity equals the length, so all 301 bytes are processed. Unescaping the logged part
  // gives back only the first 256 bytes of the source.
  FoldCaseUTF8(text.data(), 301, output, 301, &consumed, &written);
  EXPECT_EQ(consumed, 301);
  EXPECT_EQ(std::string(output, written), " " + std::string(300, 'a'));
  ASSERT_EQ(sink.entries().size(), 1u);
  const std::string kPrefix = "Invalid UTF-8: ";
  const std::string logged = sink.texts()[0];
  ASSERT_EQ(logged.compare(0, kPrefix.size(), kPrefix), 0);
  std::string unescaped;
  ASSERT_TRUE(absl::CUnescape(logged.substr(kPrefix.size()), &unescaped));
  EXPECT_EQ(unescaped, text.substr(0, 256));
}

TEST(LowerCaseWidthKanaToStringTest, MakesProgressOnGrowingCharacters) {
  // Starts from "old" to show that the output is replaced, not appended to.
  std::string output = "old";
  EXPECT_EQ(LowerCaseWidthKanaToString("a\xC8\xBA", 3, &output), 1);
  EXPECT_EQ(output, "a\xE2\xB1\xA5");
  // More growth than one character's worth of slack.
  std::string growing;
  std::string lowered;
  for (int i = 0; i < 40; ++i) {
    growing += "\xC8\xBA";
    lowered += "\xE2\xB1\xA5";
  }
  EXPECT_EQ(LowerCaseWidthKanaToString(
                growing.data(), static_cast<int32_t>(growing.size()), &output),
            40);
  EXPECT_EQ(output, lowered);
  EXPECT_EQ(LowerCaseWidthKanaToString("\xEF\xBD\xB6\xEF\xBE\x9E"
                                       "A",
                                       7, &output),
            2);
  EXPECT_EQ(output,
            "\xE3\x82\xAC"
            "a");
  // Empty input returns 0 and clears the output.
  EXPECT_EQ(LowerCaseWidthKanaToString("", 0, &output), 0);
  EXPECT_EQ(output, "");
}

TEST(WidthTransformsTest, FullWidthToAscii) {
  EXPECT_EQ(FullWidthToAsciiString("\xEF\xBC\x9C", true), "<");
  // Without plain_text, '<' is written as an entity.
  EXPECT_EQ(FullWidthToAsciiString("\xEF\xBC\x9C", false), "&lt;");
  EXPECT_EQ(
      FullWidthToAsciiString("a\xE3\x80\x80\xEF\xBC\xA1\xEF\xBF\xA5", true),
      "a A\xC2\xA5");  // U+3000, U+FF21, U+FFE5
  // One level of decomposition: U+FFE3 is U+00AF, not a space and U+0304.
  EXPECT_EQ(FullWidthToAsciiString("\xEF\xBF\xA3", true), "\xC2\xAF");
  EXPECT_EQ(FullWidthToAsciiString("\xEF\xBF\xA3", false), "\xC2\xAF");
  // Entities grow past the source's length, over several passes.
  std::string wide;
  std::string entities;
  for (int i = 0; i < 100; ++i) {
    wide += "\xEF\xBC\x86x";  // U+FF06
    entities += "&amp;x";
  }
  EXPECT_EQ(FullWidthToAsciiString(wide, false), entities);
  EXPECT_EQ(FullWidthToAsciiString("plain", false), "plain");
}

TEST(WidthTransformsTest, FullWidthAlnumToAscii) {
  EXPECT_EQ(FullWidthAlnumToAsciiString("\xEF\xBC\xA1\xEF\xBD\x82\xEF\xBC\x91"
                                        "\xEF\xBC\x9C"),
            "Ab1\xEF\xBC\x9C");  // U+FF1C is no letter
  // In place: source and destination the same.
  std::string text = "x\xEF\xBC\x92y";
  int32_t consumed, written;
  FullWidthAlnumToAscii(text.data(), static_cast<int32_t>(text.size()),
                        text.data(), static_cast<int32_t>(text.size()),
                        &consumed, &written);
  EXPECT_EQ(text.substr(0, written), "x2y");
  EXPECT_EQ(consumed, 5);
}

TEST(WidthTransformsTest, KatakanaToHalfWidth) {
  EXPECT_EQ(KatakanaToHalfWidthString("\xE3\x82\xAC"),
            "\xEF\xBD\xB6\xEF\xBE\x9E");
  EXPECT_EQ(KatakanaToHalfWidthString("a\xE3\x82\xA2\xE3\x83\x91"),
            "a\xEF\xBD\xB1\xEF\xBE\x8A\xEF\xBE\x9F");  // a, U+30A2, U+30D1
  // The buffer form stops before a letter that does not fit.
  const std::string text = "ab\xE3\x82\xAC";
  char output[8];
  int32_t consumed, written;
  // The capacity of 5 equals the length, but "ab" plus the 6-byte pair would need 8 bytes, so only
  // "ab" is written. With a capacity of 4, below the length of 5, nothing is done.
  KatakanaToHalfWidth(text.data(), 5, output, 5, &consumed, &written);
  EXPECT_EQ(std::string(output, written), "ab");
  EXPECT_EQ(consumed, 2);
  KatakanaToHalfWidth(text.data(), 5, output, 4, &consumed, &written);
  EXPECT_EQ(consumed, 0);
}

TEST(WidthTransformsTest, InvalidInputIsLoggedOnceAndRepaired) {
  ScopedRecordingLogSink sink;
  // A single log line holds the whole escaped source, and only the invalid byte becomes a space.
  EXPECT_EQ(KatakanaToHalfWidthString("\xFF\xE3\x82\xAC"),
            " \xEF\xBD\xB6\xEF\xBE\x9E");
  EXPECT_THAT(sink.texts(), ElementsAre("Invalid UTF-8: \\xff\\xe3\\x82\\xac"));
}

TEST(EscapeTest, StringForm) {
  EXPECT_EQ(EscapeUTF8String("\xC3\xA9\n"), "\\u00E9\\n");
  EXPECT_EQ(EscapeUTF8String("\xF0\x9F\x98\x80"), "\\U0001F600");
  EXPECT_EQ(EscapeUTF8String("a\t\r\"'\\z"), "a\\t\\r\\\"\\'\\\\z");
  EXPECT_EQ(EscapeUTF8String(std::string("\0\x7F", 2)), "\\u0000\\u007F");
  EXPECT_EQ(EscapeUTF8String(""), "");
}

TEST(EscapeTest, BufferFormStopsBeforeAnEscapeThatDoesNotFit) {
  const std::string text =
      "ab\xC3\xA9"
      "c";
  char output[16];
  int32_t consumed, written;
  EscapeUTF8(text.data(), 5, output, 7, &consumed, &written);
  EXPECT_EQ(std::string(output, written), "ab");
  EXPECT_EQ(consumed, 2);
  // With a capacity of 8 the escape fits, but 'c' does not, so 4 bytes are consumed.
  EscapeUTF8(text.data(), 5, output, 8, &consumed, &written);
  EXPECT_EQ(std::string(output, written), "ab\\u00E9");
  EXPECT_EQ(consumed, 4);
  // A capacity of 0 and a length of 0 both leave the counts at zero.
  EscapeUTF8(text.data(), 5, output, 0, &consumed, &written);
  EXPECT_EQ(consumed, 0);
  EXPECT_EQ(written, 0);
  EscapeUTF8(text.data(), 0, output, 8, &consumed, &written);
  EXPECT_EQ(consumed, 0);
}

TEST(EscapeTest, InvalidInputBecomesSpaces) {
  ScopedRecordingLogSink sink;
  // Escaping repairs invalid bytes to spaces too, and logs once.
  EXPECT_EQ(EscapeUTF8String("A\xFF"
                             "B"),
            "A B");
  EXPECT_THAT(sink.texts(), ElementsAre("Invalid UTF-8: A\\xff\\x42"));
}

TEST(EscapeTest, ValidInputLogsNothing) {
  ScopedRecordingLogSink sink;
  // Valid input passes both the escape and the fold path without writing any log line.
  EscapeUTF8String("plain");
  FoldCaseUTF8String("Plain");
  EXPECT_THAT(sink.texts(), IsEmpty());
}

}  // namespace
