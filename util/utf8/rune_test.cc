/*
 * Fixes the behaviour of the UTF-8 and rune-string functions through tables of inputs and expected
 * results. The decoding cases set how many bytes a failure consumes: one for a malformed sequence,
 * and zero in bounded decoding for a well-formed start that runs out of bytes. Encoding replaces
 * out-of-range runes. The later tests cover length and count functions, searching by character,
 * bounded copying, and the rune-string counterparts of the C string functions.
 */
#include "util/utf8/rune.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct DecodeCase {
  std::string bytes;
  Rune rune;
  int used;
};

TEST(DecodeRuneTest, DecodesOrStopsAtTheFirstWrongByte) {
  // Overlong forms, values above U+10FFFF and stray bytes all consume one byte, while surrogates
  // decode as ordinary values.
  const DecodeCase kCases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE4\xB8\xAD", 0x4E2D, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xEF\xBF\xBD", kRuneError, 3},  // an encoded U+FFFD
      {"\xED\xA0\x80", 0xD800, 3},      // surrogates decode as they are
      {std::string("\xC0\x80", 2), kRuneError, 1},  // overlong
      {"\xE0\x80\x80", kRuneError, 1},              // overlong
      {"\xF4\x90\x80\x80", kRuneError, 1},          // above U+10FFFF
      {"\x80", kRuneError, 1},                      // continuation byte first
      {"\xF8\x88\x80\x80\x80", kRuneError, 1},
      {"\xFF", kRuneError, 1},
      {"\xE4\xB8", kRuneError, 1},  // cut off by the NUL
      {"\xE4\x41", kRuneError, 1},
  };
  for (const DecodeCase& c : kCases) {
    Rune rune = 0;
    // c_str puts a NUL after the bytes, so the cut-off case E4 B8 fails on the NUL and consumes
    // one byte.
    EXPECT_EQ(DecodeRune(&rune, c.bytes.c_str()), c.used) << c.bytes;
    EXPECT_EQ(rune, c.rune) << c.bytes;
  }
}

TEST(DecodeRuneTest, BoundedWaitsForTheRestOfAWellFormedStart) {
  const struct {
    std::string bytes;
    int length;
    Rune rune;
    int used;
  } kCases[] = {
      {"A", 0, kRuneError, 0},
      {"A", -1, kRuneError, 0},
      {"A", 1, 'A', 1},
      {"\xE4\xB8", 2, kRuneError, 0},
      {"\xE4\xB8\xAD", 3, 0x4E2D, 3},
      {"\x80", 1, kRuneError, 0},
      {"\x80\x80", 2, kRuneError, 1},
      {"\xE4\x41", 2, kRuneError, 1},
      {"\xF0\x9F\x98", 3, kRuneError, 0},
      {"\xF0\x9F\x41", 3, kRuneError, 1},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
      {"\xC3\xA9", 1, kRuneError, 0},
  };
  // Zero consumed means the bytes so far are a valid start that needs more: E4 B8 with length 2
  // gives 0. One consumed means a byte already breaks the sequence: E4 41 gives 1. A length of 0
  // or -1 consumes nothing.
  for (const auto& c : kCases) {
    Rune rune = 0;
    EXPECT_EQ(DecodeRuneBounded(&rune, c.bytes.data(), c.length), c.used)
        << c.bytes << " " << c.length;
    EXPECT_EQ(rune, c.rune) << c.bytes << " " << c.length;
  }
}

TEST(DecodeRuneTest, CheckedCountsOnlyAnEncodedReplacementCharacter) {
  Rune rune;
  int used;
  // A bad byte is false, but a real encoded U+FFFD is true even though it equals kRuneError.
  EXPECT_FALSE(DecodeRuneChecked("\xFF", 1, &rune, &used));
  EXPECT_TRUE(DecodeRuneChecked("\xEF\xBF\xBD", 3, &rune, &used));
  EXPECT_EQ(used, 3);
  // A three-byte start with only two bytes given is false.
  EXPECT_FALSE(DecodeRuneChecked("\xE4\xB8", 2, &rune, &used));
  EXPECT_TRUE(DecodeRuneChecked("\xC3\xA9", 2, &rune, &used));
  EXPECT_EQ(rune, 0xE9);
}

TEST(EncodeRuneTest, WritesTheShortestFormAndReplacesWhatIsOutOfRange) {
  const struct {
    Rune rune;
    std::string bytes;
  } kCases[] = {
      {0, std::string(1, '\0')},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xD800, "\xED\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, "\xEF\xBF\xBD"},
      {-1, "\xEF\xBF\xBD"},
      {INT32_MIN, "\xEF\xBF\xBD"},
  };
  for (const auto& c : kCases) {
    char buffer[kMaxUTF8CharBytes];
    const int length = EncodeRune(buffer, &c.rune);
    EXPECT_EQ(std::string(buffer, length), c.bytes) << c.rune;
    // Replaced runes report 3, the length of the U+FFFD they encode as.
    EXPECT_EQ(RuneUTF8Length(c.rune), length) << c.rune;
    // Only in-range runes round-trip; 0xD800 does too, because decoding accepts surrogates.
    if (c.rune >= 0 && c.rune <= kMaxRune) {
      Rune decoded;
      EXPECT_EQ(DecodeRune(&decoded, buffer), length);
      EXPECT_EQ(decoded, c.rune);
    }
  }
}

TEST(EncodeRuneTest, LengthsOfRuneArraysSizeTheirEncoding) {
  const Rune runes[] = {'a', 0xE9, 0x4E2D, 0x1F600, -5};
  // -5 counts as 3 bytes, the size of its replacement character.
  EXPECT_EQ(RunesUTF8Length(runes, 5), 1 + 2 + 3 + 4 + 3);
  EXPECT_EQ(RunesUTF8Length(runes, 0), 0);
  // A negative count sizes nothing.
  EXPECT_EQ(RunesUTF8Length(runes, -1), 0);
}

TEST(IsFullRuneTest, NeedsTheBytesTheFirstOneAnnounces) {
  EXPECT_FALSE(IsFullRune("A", 0));
  EXPECT_TRUE(IsFullRune("A", 1));
  EXPECT_FALSE(IsFullRune("\xC3", 1));
  EXPECT_TRUE(IsFullRune("\xC3\xA9", 2));
  EXPECT_FALSE(IsFullRune("\xE4\xB8", 2));
  // A leading continuation byte counts as full: it stands alone as one invalid byte.
  EXPECT_TRUE(IsFullRune("\x80\x80", 2));
  EXPECT_TRUE(IsFullRune("\xE4\xB8\xAD", 3));
  EXPECT_FALSE(IsFullRune("\xF0\x9F\x98", 3));
  EXPECT_TRUE(IsFullRune("\xF0\x9F\x98\x80", 4));
}

TEST(UTF8CharCountTest, CountsCharactersAndInvalidBytesAsOne) {
  EXPECT_EQ(UTF8CharCount(""), 0);
  EXPECT_EQ(UTF8CharCount("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"), 4);
  // Each stray continuation byte counts as one character: two of them plus 'z' give 3.
  EXPECT_EQ(UTF8CharCount("\x80\x80z"), 3);
  EXPECT_EQ(UTF8CharCountN("a\xC3\xA9\xE4\xB8\xAD", 6), 3);
  // With 5 bytes, 'a' and U+00E9 take 3, and the two bytes of the cut U+4E2D add no character.
  EXPECT_EQ(UTF8CharCountN("a\xC3\xA9\xE4\xB8\xAD", 5), 2);  // cut off
  // The NUL ends the count before n runs out.
  EXPECT_EQ(UTF8CharCountN("ab\0cd", 5), 2);                 // NUL
  EXPECT_EQ(UTF8CharCountN("ab", 0), 0);
}

TEST(UTF8FindTest, FindsRunesAndStringsByCharacter) {
  const char* text =
      "a\xE4\xB8\xAD"
      "b\xE4\xB8\xAD"
      "a";
  // Byte offsets: 'a' at 0, U+4E2D at 1 to 3, 'b' at 4, U+4E2D at 5 to 7, 'a' at 8.
  EXPECT_EQ(UTF8FindRune(text, 'a'), text);
  EXPECT_EQ(UTF8FindLastRune(text, 'a'), text + 8);
  EXPECT_EQ(UTF8FindRune(text, 0x4E2D), text + 1);
  EXPECT_EQ(UTF8FindLastRune(text, 0x4E2D), text + 5);
  EXPECT_EQ(UTF8FindRune(text, 0x4E2E), nullptr);
  EXPECT_EQ(UTF8FindLastRune(text, 0x1F600), nullptr);
  // -1 is not in the text, so nothing is found.
  EXPECT_EQ(UTF8FindRune(text, -1), nullptr);

  EXPECT_EQ(UTF8FindString(text, "b"), text + 4);
  // An empty pattern matches at the start.
  EXPECT_EQ(UTF8FindString(text, ""), text);
  EXPECT_EQ(UTF8FindString(text,
                           "\xE4\xB8\xAD"
                           "a"),
            text + 5);
  EXPECT_EQ(UTF8FindString(text,
                           "\xE4\xB8\xAD"
                           "c"),
            nullptr);
}

// U+FFFD stands both for one undecodable byte and for its own three bytes,
// so a candidate can be shorter than the pattern's first character.
TEST(UTF8FindTest, FindStringStepsPastTheCharacterAtTheCandidate) {
  struct Case {
    std::string text;
    std::string pattern;
    std::ptrdiff_t found;  // -1: not found
  };
  // In the first case, 0xFF decodes as kRuneError, which equals the pattern's first rune, yet its
  // bytes differ. The search moves one byte past it and finds the real U+FFFD at offset 1, not
  // three bytes on. In the third case, the two invalid bytes put the match at 2.
  const Case kCases[] = {
      {"\xFF\xEF\xBF\xBD", "\xEF\xBF\xBD", 1},
      {"\xFF\xEF\xBF\xBD"
       "abcdef",
       "\xEF\xBF\xBD", 1},
      {"\xFF\x80\xEF\xBF\xBD"
       "x",
       "\xEF\xBF\xBD"
       "x",
       2},
      {"\xFF", "\xEF\xBF\xBD", -1},
      {"\xFF\xFF", "\xEF\xBF\xBD", -1},
  };
  for (const Case& c : kCases) {
    // An allocation of exactly the text and its NUL, so that a read past
    // the terminator shows under AddressSanitizer.
    const auto text = std::make_unique<char[]>(c.text.size() + 1);
    std::memcpy(text.get(), c.text.c_str(), c.text.size() + 1);
    const char* found = UTF8FindString(text.get(), c.pattern.c_str());
    EXPECT_EQ(found, c.found < 0 ? nullptr : text.get() + c.found)
        << testing::PrintToString(c.text);
  }
}

TEST(UTF8CopyBoundedTest, CutsOnACharacterBoundary) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  // The return points at the written NUL. When the source does not fit, the copy ends a character
  // before the space: 4 bytes take "ab" of "abcd".
  EXPECT_EQ(UTF8CopyBounded(buffer, buffer + 4, "abcd"), buffer + 2);
  EXPECT_STREQ(buffer, "ab");

  EXPECT_EQ(UTF8CopyBounded(buffer, buffer + 8, "abc"), buffer + 3);
  EXPECT_STREQ(buffer, "abc");

  // The cut backs over the continuation bytes of the character at the
  // second-to-last byte.
  EXPECT_EQ(UTF8CopyBounded(buffer, buffer + 5, "a\xE4\xB8\xADz"), buffer + 1);
  EXPECT_STREQ(buffer, "a");

  EXPECT_EQ(UTF8CopyBounded(buffer, buffer + 1, "abc"), buffer);
  EXPECT_STREQ(buffer, "");
  buffer[0] = 'x';
  // An empty range writes nothing, not even a terminator.
  EXPECT_EQ(UTF8CopyBounded(buffer, buffer, "abc"), buffer);
  EXPECT_EQ(buffer[0], 'x');
}

TEST(RuneStringTest, CopiesAppendsAndMeasures) {
  const Rune kAbc[] = {'a', 'b', 'c', 0};
  const Rune kDe[] = {'d', 'e', 0};
  Rune buffer[16] = {'x', 0};

  // A count of 0 appends nothing and still returns the destination.
  EXPECT_EQ(RuneStringAppendN(buffer, kAbc, 0), buffer);
  EXPECT_EQ(RuneStringLength(buffer), 1);
  RuneStringAppendN(buffer, kAbc, 2);
  EXPECT_EQ(RuneStringLength(buffer), 3);
  EXPECT_EQ(buffer[2], 'b');
  RuneStringAppend(buffer, kDe);
  const Rune kXabde[] = {'x', 'a', 'b', 'd', 'e', 0};
  EXPECT_EQ(RuneStringCompare(buffer, kXabde), 0);

  Rune padded[5] = {9, 9, 9, 9, 9};
  RuneStringCopyN(padded, kDe, 4);
  // Pads with zeros up to the count: 4 writes d, e, 0, 0 and leaves the fifth slot as 9.
  EXPECT_THAT(padded, testing::ElementsAre('d', 'e', 0, 0, 9));

  RuneStringCopy(buffer, kAbc);
  EXPECT_EQ(RuneStringCompare(buffer, kAbc), 0);

  // The test takes ownership of the duplicate; a null result fails the assertion.
  std::unique_ptr<Rune[]> copy(RuneStringDuplicate(kAbc));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(RuneStringCompare(copy.get(), kAbc), 0);
}

TEST(RuneStringTest, CopyBoundedTerminatesWithinTheBuffer) {
  const Rune kAbc[] = {'a', 'b', 'c', 0};
  Rune buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(RuneStringCopyBounded(buffer, buffer + 4, kAbc), buffer + 4);
  EXPECT_THAT(buffer, testing::ElementsAre('a', 'b', 'c', 0));
  // Two slots hold 'a' and its terminator; the return points at the terminator in slot 1.
  EXPECT_EQ(RuneStringCopyBounded(buffer, buffer + 2, kAbc), buffer + 1);
  EXPECT_THAT(buffer, testing::ElementsAre('a', 0, 'c', 0));
  // An empty range writes nothing.
  EXPECT_EQ(RuneStringCopyBounded(buffer, buffer, kAbc), buffer);
}

TEST(RuneStringTest, ComparesAsSignedValues) {
  const Rune kNegative[] = {-1, 0};
  const Rune kA[] = {'a', 0};
  const Rune kAb[] = {'a', 'b', 0};
  // Runes compare as signed values, so -1 sorts before 'a', and the results are exactly -1, 0 or
  // 1.
  EXPECT_EQ(RuneStringCompare(kNegative, kA), -1);
  EXPECT_EQ(RuneStringCompare(kA, kNegative), 1);
  EXPECT_EQ(RuneStringCompare(kA, kAb), -1);
  EXPECT_EQ(RuneStringCompareN(kA, kAb, 1), 0);
  EXPECT_EQ(RuneStringCompareN(kA, kAb, 2), -1);
  // A count of 0 compares nothing and gives equality.
  EXPECT_EQ(RuneStringCompareN(kA, kAb, 0), 0);
}

TEST(RuneStringTest, FindsRunesAndSubstrings) {
  const Rune kText[] = {'a', 'b', 'a', 'b', 'c', 0};
  const Rune kBc[] = {'b', 'c', 0};
  const Rune kCb[] = {'c', 'b', 0};
  const Rune kEmpty[] = {0};
  EXPECT_EQ(RuneStringFind(kText, 'b'), kText + 1);
  EXPECT_EQ(RuneStringFindLast(kText, 'b'), kText + 3);
  // Searching for 0 finds the terminator, from either end.
  EXPECT_EQ(RuneStringFind(kText, 0), kText + 5);
  EXPECT_EQ(RuneStringFindLast(kText, 0), kText + 5);
  EXPECT_EQ(RuneStringFind(kText, 'z'), nullptr);
  EXPECT_EQ(RuneStringFindLast(kText, 'z'), nullptr);
  EXPECT_EQ(RuneStringFindString(kText, kBc), kText + 3);
  EXPECT_EQ(RuneStringFindString(kText, kCb), nullptr);
  // An empty pattern matches at the start.
  EXPECT_EQ(RuneStringFindString(kText, kEmpty), kText);
}

}  // namespace
