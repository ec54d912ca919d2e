/*
 * Gtest cases for the Cord helpers, run on multi-chunk Cords built by MakeFragmentedCord so that
 * chunk boundaries fall at chosen points inside words, escapes and needles. Results are checked
 * against the flattened string or against absl's whole-string functions. HasChunkAt checks that
 * unchanged chunks are shared rather than copied by comparing chunk pointers. Escape decoding,
 * search, comparison and the successors use case tables to cover many boundary positions.
 */
#include "strings/cord_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "absl/strings/cord_test_helpers.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"

namespace {

using namespace std::string_literals;

// Whether some chunk of `cord` starts exactly at `bytes`.
bool HasChunkAt(const absl::Cord& cord, const char* bytes) {
  // Pointer identity, not content: true only when the result reuses the source chunk's bytes.
  for (absl::string_view chunk : cord.Chunks()) {
    if (chunk.data() == bytes) return true;
  }
  return false;
}

// Each piece becomes its own chunk, placing boundaries where a case needs them.
absl::Cord Fragmented(const std::vector<std::string>& pieces) {
  return absl::MakeFragmentedCord(pieces);
}

TEST(AsciiCordCaseTest, ConvertsOnlyChunksThatChange) {
  // The 4096-digit chunk holds no letter, so both conversions must share it; the other two chunks
  // change.
  const absl::Cord cord =
      Fragmented({std::string(4096, '7'), "abcdefghij", "MiXeD 123"});
  const absl::Cord upper = AsciiCordToUpper(cord);
  EXPECT_EQ(upper, std::string(4096, '7') + "ABCDEFGHIJMIXED 123");
  const char* digits = cord.chunk_begin()->data();
  EXPECT_TRUE(HasChunkAt(upper, digits));  // shared, not copied

  const absl::Cord lower = AsciiCordToLower(cord);
  EXPECT_EQ(lower, std::string(4096, '7') + "abcdefghijmixed 123");
  EXPECT_TRUE(HasChunkAt(lower, digits));
  // Bytes above 0x7f stay as they are; only z changes.
  EXPECT_EQ(AsciiCordToUpper(absl::Cord("\xe4\xfcz")), "\xe4\xfcZ");
}

TEST(CEscapeCordTest, EscapesEachChunkAndSharesPlainOnes) {
  const std::string plain(2000, 'p');
  const absl::Cord cord = Fragmented({plain, "tab\there", "\"q\"\n\x01"});
  // The flattened CEscape is the reference, so escaping chunk by chunk must give the same text.
  const std::string expected = absl::CEscape(std::string(cord));
  EXPECT_EQ(CEscapeCordToString(cord), expected);
  const absl::Cord escaped = CEscapeCord(cord);
  EXPECT_EQ(escaped, expected);
  EXPECT_TRUE(HasChunkAt(escaped, cord.chunk_begin()->data()));
}

TEST(CUnescapeCordTest, EscapesSplitAcrossChunks) {
  struct Case {
    std::vector<std::string> pieces;
    bool ok;
    std::string decoded;
  };
  const Case cases[] = {
      {{"a\\", "n"}, true, "a\n"},
      {{"\\x4", "1z"}, true, "Az"},  // not 0x04 followed by '1'
      {{"q\\x", "4", "1", "z"}, true, "qAz"},
      {{"\\", "\\", "n"}, true, "\\n"},
      {{"\\u", "00e9", "!"}, true, "\xc3\xa9!"},
      {{"\\1", "01"}, true, "A"},
      {{"plain", " text"}, true, "plain text"},
      {{"ab\\"}, false, ""},
      {{"ok", "ab\\"}, false, "ok"},
      {{"ok", "\\q", "more"}, false, "ok"},
      {{"\\x4"}, true, "\x04"},
      {{}, true, ""},
  };
  for (const Case& c : cases) {
    const absl::Cord cord = Fragmented(c.pieces);
    // Starting from stale contents checks that both forms replace the destination.
    absl::Cord decoded("stale");
    EXPECT_EQ(CUnescapeCord(cord, &decoded), c.ok) << std::string(cord);
    std::string flat = "stale";
    EXPECT_EQ(CUnescapeCordToString(cord, &flat), c.ok);
    if (c.ok) {
      EXPECT_EQ(decoded, c.decoded) << std::string(cord);
      EXPECT_EQ(flat, c.decoded);
    } else {
      // What decoded before the bad escape; never past it.
      EXPECT_TRUE(absl::StartsWith(c.decoded, std::string(decoded)))
          << std::string(cord);
      // Both forms stop at the same point on failure.
      EXPECT_EQ(decoded, flat);
    }
  }
}

TEST(CUnescapeCordTest, SharesChunksWithoutEscapes) {
  const std::string plain(3000, 'u');
  const absl::Cord cord = Fragmented({"\\t", plain, "end"});
  absl::Cord decoded;
  ASSERT_TRUE(CUnescapeCord(cord, &decoded));
  EXPECT_EQ(decoded, "\t" + plain + "end");
  EXPECT_TRUE(HasChunkAt(decoded, std::next(cord.chunk_begin())->data()));
}

TEST(CUnescapeCordTest, GivesUpOnABadEscapeInsteadOfCarryingIt) {
  // A bad escape at the start of many chunks that each end in an open
  // escape: the answer comes without re-decoding a growing carry.
  std::vector<std::string> pieces = {"\\q\\"};
  // Each "n\" piece finishes the previous chunk's open escape and opens a new one, so every chunk
  // goes through the carry path.
  for (int i = 0; i < 20000; ++i) pieces.push_back("n\\");
  pieces.push_back("n");
  absl::Cord decoded;
  // The bad "\q" sits in the first chunk, so decoding gives up there rather than carrying all
  // 20000 pieces.
  EXPECT_FALSE(CUnescapeCord(Fragmented(pieces), &decoded));
  // A long run of chunks ending in open escapes still decodes in one pass.
  pieces[0] = "\\t\\";
  // With "\t" instead, the same chunks decode to a tab and 20001 newlines.
  EXPECT_TRUE(CUnescapeCord(Fragmented(pieces), &decoded));
  EXPECT_EQ(decoded, "\t" + std::string(20001, '\n'));
}

TEST(CordToHexTest, TwoLowercaseDigitsPerByte) {
  // An empty piece between chunks must add nothing.
  const absl::Cord cord = Fragmented({"\x01\xAB", "", "z"});
  EXPECT_EQ(CordToHex(cord), "01ab7a");
  EXPECT_EQ(CordToHexString(cord), "01ab7a");
  EXPECT_EQ(CordToHexString(absl::Cord()), "");
}

TEST(CordForDisplayTest, ShortensLongCords) {
  const std::string text(100, 'd');
  const absl::Cord cord = Fragmented({text.substr(0, 60), text.substr(60)});
  EXPECT_EQ(CordForDisplay(cord, 10), std::string(10, 'd') + "...(length 100)");
  EXPECT_EQ(CordForDisplay(cord, 100), text);
  EXPECT_EQ(CordForDisplay(cord, 1000), text);
  // max_size 0 leaves only the length note.
  EXPECT_EQ(CordForDisplay(cord, 0), "...(length 100)");
}

TEST(CordFromStringTest, AdoptsLongStringsAndCopiesShortOnes) {
  // 16 bytes is the first size that is adopted: the Cord's first chunk must start at the string's
  // old buffer.
  std::string sixteen(16, 's');
  const char* buffer = sixteen.data();
  const absl::Cord adopted = CordFromString(std::move(sixteen));
  EXPECT_TRUE(sixteen.empty());
  EXPECT_EQ(adopted, std::string(16, 's'));
  EXPECT_EQ(adopted.chunk_begin()->data(), buffer);

  std::string fifteen(15, 'f');
  // 15 bytes are copied, so only the content and the emptied string are checked.
  const absl::Cord copied = CordFromString(std::move(fifteen));
  EXPECT_TRUE(fifteen.empty());
  EXPECT_EQ(copied, std::string(15, 'f'));
}

TEST(CordFindTest, FindsTheFirstOccurrenceAcrossChunks) {
  const absl::Cord cord = Fragmented({"xxab", "c", "dexab", "cdefab"});
  const std::string flat(cord);
  // Needles span two and three chunks, lie inside one, repeat, match the whole Cord or exceed it
  // by one byte, and include the empty needle; std::string::find on the flattened text is the
  // reference.
  const std::vector<std::string> needles = {"abcde",
                                            "bcd",
                                            "ab",
                                            "f",
                                            "abcdef",
                                            "xab",
                                            "e",
                                            "",
                                            "zz",
                                            "xxabcdexabcdefab",
                                            "xxabcdexabcdefabX"};
  for (const std::string& needle : needles) {
    const absl::Cord::CharIterator found = CordFind(cord, needle);
    const std::size_t expected = flat.find(needle);
    if (expected == std::string::npos) {
      EXPECT_TRUE(found == cord.char_end()) << needle;
    } else {
      EXPECT_EQ(
          static_cast<std::size_t>(std::distance(cord.char_begin(), found)),
          expected)
          << needle;
    }
  }
  // A Cord without chunks returns char_end even for the empty needle.
  EXPECT_TRUE(CordFind(absl::Cord(), "") == absl::Cord().char_end());
}

TEST(CordFindByteTest, PositionAcrossChunks) {
  const absl::Cord cord = Fragmented({"abc", "def", "g"});
  EXPECT_EQ(CordFindByte(cord, 'a'), 0);
  EXPECT_EQ(CordFindByte(cord, 'e'), 4);
  EXPECT_EQ(CordFindByte(cord, 'g'), 6);
  EXPECT_EQ(CordFindByte(cord, 'z'), -1);
}

TEST(CordCompareTest, OrdersBytesUnsigned) {
  struct Case {
    std::vector<std::string> pieces;
    std::string text;
    int order;
  };
  // The \x80 and \x7f cases fix the unsigned order; {ab, d} against abc differs in the second
  // chunk.
  const Case cases[] = {
      {{"a", "b"}, "abc", -1}, {{"a", "b"}, "a", 1},    {{"a", "b"}, "ab", 0},
      {{"\x80"}, "\x7f", 1},   {{"\x7f"}, "\x80", -1},  {{}, "", 0},
      {{}, "x", -1},           {{"ab", "d"}, "abc", 1},
  };
  for (const Case& c : cases) {
    const absl::Cord cord = Fragmented(c.pieces);
    EXPECT_EQ(CordCompare(cord, c.text), c.order) << c.text;
    EXPECT_EQ(CordEquals(cord, c.text), c.order == 0) << c.text;
  }
}

TEST(CordResizeTest, CutsOrFills) {
  absl::Cord cord = Fragmented({"abc", "def"});
  CordResize(&cord, 4, '-');
  EXPECT_EQ(cord, "abcd");
  CordResize(&cord, 4, '-');
  EXPECT_EQ(cord, "abcd");
  // A large extension fills through the append-buffer loop; resizing to 0 then empties the Cord.
  CordResize(&cord, 9000, '-');
  EXPECT_EQ(cord, "abcd" + std::string(8996, '-'));
  CordResize(&cord, 0, '-');
  EXPECT_TRUE(cord.empty());
}

TEST(CordSetByteTest, ReplacesOneByteAndSharesTheRest) {
  const std::string tail(1000, 't');
  absl::Cord cord = Fragmented({"abc", tail});
  CordSetByte(&cord, 1, 'X');
  EXPECT_EQ(cord, "aXc" + tail);
  // 1002 is the last index of the 1003-byte Cord.
  CordSetByte(&cord, 1002, 'E');
  EXPECT_EQ(cord, "aXc" + tail.substr(0, 999) + "E");
}

TEST(CordSetByteDeathTest, ByteBeyondTheEndIsFatal) {
  absl::Cord cord("abc");
  // The message comes from RemovePrefix(4) inside CordSetByte, since i + 1 exceeds the size.
  EXPECT_DEATH(CordSetByte(&cord, 3, 'x'),
               "Requested prefix size 4 exceeds Cord's size 3");
}

TEST(SuccessorTest, PrefixAndImmediateSuccessors) {
  struct Case {
    std::vector<std::string> pieces;
    std::string prefix_successor;
  };
  // Cases cover trailing 0xff in one or several chunks, all-0xff and empty Cords, and an increment
  // from 0x7f to 0x80.
  const Case cases[] = {
      {{"a\xff\xff"}, "b"},
      {{"\xff\xff"}, ""},
      {{}, ""},
      {{"ab", "c\xff", "\xff"}, "abd"},
      {{"a\x7f"}, "a\x80"},
      {{"\xfe", "\xff"}, "\xff"},
  };
  for (const Case& c : cases) {
    const absl::Cord cord = Fragmented(c.pieces);
    EXPECT_EQ(PrefixSuccessor(cord), c.prefix_successor);
    // The "\0"s literal keeps the zero byte in the expected string.
    EXPECT_EQ(ImmediateSuccessor(cord), std::string(cord) + "\0"s);
  }
}

}  // namespace
