/*
 * Checks the UTF-8 validity, repair and boundary functions of unilib.h against fixed cases.
 * Validity is tested at both levels over the pointer, view and Cord forms. The hand-decoded
 * structural length is compared, byte pattern by byte pattern, with the generic scan over
 * kStructurallyValidTable. Repairs are checked through every form, and all forms must agree byte
 * for byte. The buffer forms must die on a small destination or on a replace byte outside 0x20 to
 * 0x7E. The remaining tests cover the 7-bit and Latin-1 checks, single code points, and the
 * trimming, cut-position and first-character helpers.
 */
#include "util/utf8/internal/unilib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "absl/strings/string_view.h"
#include "util/utf8/internal/utf8_validity_tables.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

// One input with its expected result at each validity level; in every case below a text that is
// interchange valid is also structurally valid.
struct ValidityCase {
  std::string text;
  bool structural;
  bool interchange;
};

TEST(UTF8ValidityTest, StructuralAndInterchangeLevels) {
  // The cases sit at the edges on both sides of each excluded range, and the last puts its bad
  // byte after sixteen ASCII bytes.
  const ValidityCase kCases[] = {
      {"", true, true},
      {"plain ascii\t\r\n\f", true, true},
      {std::string(1, '\0'), true, false},
      {std::string("\xC0\x80", 2), false, false},  // overlong NUL
      {"\xE0\x80\x80", false, false},              // overlong
      {"\xED\xA0\x80", false, false},              // surrogate
      {"\xF4\x90\x80\x80", false, false},          // above U+10FFFF
      {"\xF5\x80\x80\x80", false, false},
      {"\xEF\xBF\xBF", true, false},      // U+FFFF
      {"\xEF\xB7\x90", true, false},      // U+FDD0
      {"\xF0\x9F\xBF\xBE", true, false},  // U+1FFFE
      {"\xF4\x8F\xBF\xBD", true, true},   // U+10FFFD
      {"\xC2\x85", true, false},          // U+0085
      {"\xC2\xA0", true, true},           // U+00A0
      {"\x7F", true, false},
      {"\x0B", true, false},
      {"\xE4\xB8\xAD\xE6\x96\x87", true, true},
      {"\xE4\xB8", false, false},  // cut off
      {"\xF0\x9F\x98\x80", true, true},
      {"0123456789abcdef\x80", false, false},  // past the fast path
  };
  // Both overloads of the structural test must give the same answer for each case.
  for (const ValidityCase& c : kCases) {
    EXPECT_EQ(IsStructurallyValidUTF8(c.text), c.structural)
        << testing::PrintToString(c.text);
    EXPECT_EQ(IsStructurallyValidUTF8(c.text.data(),
                                      static_cast<int32_t>(c.text.size())),
              c.structural);
    EXPECT_EQ(IsInterchangeValidUTF8(c.text), c.interchange)
        << testing::PrintToString(c.text);
  }
}

// The structural length is decoded by hand; it must agree with the scan
// table around every boundary of the well-formed sequences.
TEST(UTF8ValidityTest, StructuralLengthAgreesWithTheScanTable) {
  // Lead and continuation bytes at the edges of each UTF-8 range; all 25^4 four-byte texts are
  // built from them.
  const int kEdges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                        0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                        0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  std::string text;
  for (int a : kEdges) {
    for (int b : kEdges) {
      for (int c : kEdges) {
        for (int d : kEdges) {
          text = {static_cast<char>(a), static_cast<char>(b),
                  static_cast<char>(c), static_cast<char>(d)};
          // Every prefix of length 1 to 4 is compared, so the cut-off sequences at each edge are
          // covered too.
          for (size_t length = 1; length <= 4; ++length) {
            const absl::string_view prefix(text.data(), length);
            int32_t scanned;
            // The generic scan reports in `scanned` how many bytes the table accepts, and that
            // count is the expected prefix length.
            GenericScanSkipAscii(utf8_internal::kStructurallyValidTable, prefix,
                                 &scanned);
            ASSERT_EQ(StructurallyValidUTF8Length(prefix), scanned)
                << testing::PrintToString(std::string(prefix));
          }
        }
      }
    }
  }
}

TEST(UTF8ValidityTest, LengthsStayInsideTheText) {
  // The text ends right after the ASCII run that the fast path skips; an
  // exact-size copy shows a read past it.
  for (size_t size : {16u, 32u, 17u}) {
    // Exactly `size` bytes with no terminator, all ASCII, so the whole length is valid.
    std::unique_ptr<char[]> text(new char[size]);
    std::fill_n(text.get(), size, 'a');
    EXPECT_EQ(
        StructurallyValidUTF8Length(text.get(), static_cast<int32_t>(size)),
        static_cast<int32_t>(size));
  }
}

TEST(UTF8ValidityTest, ValidPrefixLengths) {
  // Three ASCII bytes and one three-byte character make 6; the 0xFF stops the prefix before "xyz".
  EXPECT_EQ(StructurallyValidUTF8Length("abc\xE4\xB8\xAD\xFFxyz"), 6);
  EXPECT_EQ(StructurallyValidUTF8Length("abc\xE4\xB8"), 3);
  // A negative length counts as no text, so the result is 0.
  EXPECT_EQ(StructurallyValidUTF8Length("abc", -1), 0);
  // U+0001 is excluded from interchange, so the prefix ends after the ten letters.
  EXPECT_EQ(InterchangeValidUTF8Length("abcdefghij\x01"), 10);
  // U+FFFF at bytes 2 to 4 is a noncharacter, so only "ab" counts.
  EXPECT_EQ(InterchangeValidUTF8Length("ab\xEF\xBF\xBFz"), 2);
}

// Each row gives the repair at both levels. The interchange repair also replaces the bytes of
// well-formed but excluded characters, so U+0080 and NUL become spaces there only. In "\xE4\x41"
// only the lead byte fails, and the A after it is kept.
TEST(UTF8RepairTest, ReplacesEachFailingByte) {
  const struct {
    std::string text;
    std::string structural;
    std::string interchange;
  } kCases[] = {
      {"\xED\xA0\x80", "   ", "   "},
      {"\xC2\x80", "\xC2\x80", "  "},
      {"\xE4\x41", " A", " A"},
      {"ok\xFF\xE4\xB8\xADok", "ok \xE4\xB8\xADok", "ok \xE4\xB8\xADok"},
      {"\xE4\xB8", "  ", "  "},
      {std::string("a\0b", 3), std::string("a\0b", 3), "a b"},
  };
  for (const auto& c : kCases) {
    const auto length = static_cast<int32_t>(c.text.size());
    EXPECT_EQ(ToStructurallyValidUTF8String(c.text.data(), length, ' '),
              c.structural);
    EXPECT_EQ(ToInterchangeValidUTF8String(c.text, ' '), c.interchange);

    std::string in_place = c.text;
    ToStructurallyValidUTF8InPlace(&in_place, ' ');
    EXPECT_EQ(in_place, c.structural);
    in_place = c.text;
    ToInterchangeValidUTF8InPlace(&in_place, ' ');
    EXPECT_EQ(in_place, c.interchange);

    // Prefilled with 'x', so any byte the repair leaves unwritten shows in the comparison.
    std::string destination(c.text.size(), 'x');
    EXPECT_EQ(ReplaceInvalidUTF8Bytes(c.text, destination.data(), ' '),
              destination.data());
    EXPECT_EQ(destination, c.structural);
  }
  // The in-place forms accept null strings and do nothing with them.
  ToStructurallyValidUTF8InPlace(nullptr, ' ');
  ToInterchangeValidUTF8InPlace(nullptr, ' ');
}

TEST(UTF8RepairTest, ViewRepairsIntoStorageOnlyWhenNeeded) {
  std::string storage = "untouched";
  const absl::string_view valid = "caf\xC3\xA9";
  // A valid source comes back as itself, with the same data pointer, and storage is left
  // untouched.
  EXPECT_EQ(ToStructurallyValidUTF8View(valid, &storage, ' ').data(),
            valid.data());
  EXPECT_EQ(storage, "untouched");
  const absl::string_view invalid = "caf\xC3";
  // The cut-off 0xC3 is replaced, and the result views storage, which now holds the repaired copy.
  EXPECT_EQ(ToStructurallyValidUTF8View(invalid, &storage, '?'), "caf?");
  EXPECT_EQ(storage, "caf?");
}

using UTF8RepairDeathTest = testing::Test;

// Each buffer form checks that the destination is at least as long as the source and that the
// replace byte is printable ASCII; 0x7F and line feed both fall outside 0x20 to 0x7E.
TEST(UTF8RepairDeathTest, BufferFormsCheckTheirArguments) {
  char destination[8];
  EXPECT_DEATH(ToStructurallyValidUTF8("abc", 3, ' ', destination, 2),
               "unilib:[0-9]+\\] Check failed: dst_bytes >= src_bytes "
               "\\(2 vs. 3\\)");
  EXPECT_DEATH(ToStructurallyValidUTF8("abc", 3, 0x7F, destination, 8),
               "unilib:[0-9]+\\] Check failed: replace_char >= 0x20 && "
               "replace_char <= 0x7E");
  EXPECT_DEATH(ToInterchangeValidUTF8("abc", 3, ' ', destination, 2),
               "Check failed: dst_bytes >= src_bytes");
  EXPECT_DEATH(ToInterchangeValidUTF8("abc", 3, '\n', destination, 8),
               "Check failed: replace_char >= 0x20");
}

TEST(UTF8ValidityTest, CordsAreCheckedAcrossChunkBoundaries) {
  const struct {
    std::vector<std::string> chunks;
    bool valid;
  } kCases[] = {
      {{}, true},
      {{"abc", "def"}, true},
      {{"\xF0", "\x9F", "\x98\x80"}, true},
      {{"a\xE4",
        "\xB8\xAD"
        "b"},
       true},
      {{"abc", "de\xFF"}, false},
      {{"\xFF"
        "abcd",
        "ef"},
       false},
      {{"\xE4\xB8"}, false},
      {{"\xED\xA0", "\x80"}, false},
      {{"\xE4", "\xB8", "x"}, false},
  };
  for (const auto& c : kCases) {
    // One chunk per string, so characters split across chunks reach the validator in pieces.
    const absl::Cord cord = absl::MakeFragmentedCord(c.chunks);
    const auto chunks = cord.Chunks();
    // Confirms that the Cord kept each string as its own chunk; merged chunks would not exercise
    // the boundaries.
    ASSERT_EQ(static_cast<size_t>(std::distance(chunks.begin(), chunks.end())),
              c.chunks.size());
    EXPECT_EQ(IsStructurallyValidUTF8Cord(cord), c.valid)
        << testing::PrintToString(c.chunks);
  }
}

TEST(UTF8ValidityTest, SevenBitAndLatin1) {
  EXPECT_TRUE(IsInterchangeValid7BitAscii("plain text, long enough\t\r\n"));
  // The 0x7F after sixteen ASCII bytes must still be caught.
  EXPECT_FALSE(IsInterchangeValid7BitAscii("0123456789abcdef\x7F"));
  EXPECT_EQ(InterchangeValid7BitAsciiLength("0123456789\x01", 11), 10);
  EXPECT_EQ(InterchangeValid7BitAsciiLength("abc\xC3\xA9"), 3);
  // 0xE9 and 0xA0 are in the allowed 0xA0 to 0xFF range; 0x85 below it is a C1 control and fails.
  EXPECT_TRUE(IsInterchangeValidLatin1("caf\xE9 \xA0", 6));
  EXPECT_FALSE(IsInterchangeValidLatin1("caf\x85", 4));
}

// Values at both ends of each excluded range, plus the out-of-range -1 and 0x110000.
TEST(UTF8ValidityTest, InterchangeValidCodePoints) {
  const struct {
    int32_t c;
    bool valid;
  } kCases[] = {
      {-1, false},      {0, false},        {0x09, true},      {0x0B, false},
      {0x20, true},     {0x7E, true},      {0x7F, false},     {0x9F, false},
      {0xA0, true},     {0xD7FF, true},    {0xD800, false},   {0xDFFF, false},
      {0xE000, true},   {0xFDCF, true},    {0xFDD0, false},   {0xFDEF, false},
      {0xFDF0, true},   {0xFFFD, true},    {0xFFFE, false},   {0x1FFFE, false},
      {0x10FFFD, true}, {0x10FFFF, false}, {0x110000, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsInterchangeValidCodePoint(c.c), c.valid) << std::hex << c.c;
  }
}

TEST(UTF8BoundaryTest, StartsWithValidScalar) {
  EXPECT_FALSE(StartsWithValidScalar(""));
  // Only the first character counts, so the 0xFF after "a" does not matter.
  EXPECT_TRUE(StartsWithValidScalar("a\xFF"));
  EXPECT_TRUE(StartsWithValidScalar("\xEF\xBF\xBD"));
  // An encoded surrogate fails even though its bytes have the three-byte shape.
  EXPECT_FALSE(StartsWithValidScalar("\xED\xA0\x80"));
  EXPECT_FALSE(
      StartsWithValidScalar("\xFF"
                            "a"));
  // A cut-off first character fails.
  EXPECT_FALSE(StartsWithValidScalar("\xE4\xB8"));
}

// Each row trims from both ends: leading continuation bytes go, and so does an incomplete or stray
// tail.
TEST(UTF8BoundaryTest, TrimToWholeUTF8Chars) {
  const struct {
    std::string text;
    std::string trimmed;
  } kCases[] = {
      {"", ""},
      {"abc", "abc"},
      {"\x80", ""},
      {"\xE4\xB8", ""},
      {"A\xE4\xB8\xAD\x80", "A\xE4\xB8\xAD"},
      {"\x80\x80"
       "ab\xC3",
       "ab"},
      {"\xB8\xAD"
       "ab\xC3\xA9",
       "ab\xC3\xA9"},
      {"ab\xF0\x9F\x98", "ab"},
  };
  for (const auto& c : kCases) {
    absl::string_view view = c.text;
    TrimToWholeUTF8Chars(&view);
    EXPECT_EQ(view, c.trimmed) << testing::PrintToString(c.text);
  }
}

TEST(UTF8BoundaryTest, CutPositionsAndFirstCharacters) {
  // One ASCII byte, then a three-byte character at positions 1 to 3, then "b" at 4.
  const char* text =
      "a\xE4\xB8\xAD"
      "b";
  EXPECT_EQ(UTF8CutPosition(text, 0), 0);
  EXPECT_EQ(UTF8CutPosition(text, 1), 1);
  // Positions 2 and 3 fall inside the three-byte character, so the cut moves back to its start at
  // 1.
  EXPECT_EQ(UTF8CutPosition(text, 2), 1);
  EXPECT_EQ(UTF8CutPosition(text, 3), 1);
  EXPECT_EQ(UTF8CutPosition(text, 4), 4);
  // Inside a character that starts the text, the cut goes back to 0.
  EXPECT_EQ(UTF8CutPosition("\xE4\xB8\xAD", 2), 0);
  EXPECT_EQ(UTF8CutPosition("\xE4\xB8\xAD", 3), 3);
  // Continuation bytes with no lead also cut back to 0.
  EXPECT_EQ(UTF8CutPosition("\x80\x80", 2), 0);

  EXPECT_TRUE(
      SameFirstUTF8Char("\xE4\xB8\xAD"
                        "x",
                        "\xE4\xB8\xAD"
                        "y"));
  // The two characters differ only in their last byte, which must still be compared.
  EXPECT_FALSE(SameFirstUTF8Char("\xE4\xB8\xAD", "\xE4\xB8\xAE"));
  EXPECT_TRUE(SameFirstUTF8Char("ab", "ax"));
  EXPECT_FALSE(SameFirstUTF8Char("ab", "b"));
}

}  // namespace
