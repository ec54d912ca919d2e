/*
 * Checks the rune property functions on chosen code points, then compares every code point up to
 * kMaxRune against ICU. A code point, or a mapping target, newer than the tables' Unicode 6.3 is
 * skipped in that comparison, since ICU's newer data would disagree. The hand-picked cases pin the
 * fixed lists, the alternating case pairs and the titlecase rule.
 */
#include "util/utf8/rune_properties.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstring>

namespace {

TEST(RunePropertiesTest, CaseMappingsAndTests) {
  EXPECT_EQ(ToLowerRune(0x130), 0x69);  // dotted capital I
  EXPECT_EQ(ToUpperRune(0xDF), 0xDF);   // sharp s has no simple upper case
  EXPECT_EQ(ToUpperRune('a'), 'A');
  EXPECT_EQ(ToLowerRune('A'), 'a');
  // 0x100 and 0x101 form an alternating pair: the small 0x101 maps up, while the capital 0x100
  // maps to itself.
  EXPECT_EQ(ToUpperRune(0x101), 0x100);  // every second code point
  EXPECT_EQ(ToUpperRune(0x100), 0x100);
  EXPECT_EQ(ToTitleRune(0x1C6), 0x1C5);
  EXPECT_EQ(ToUpperRune(0x1C6), 0x1C4);
  EXPECT_FALSE(IsUpperRune(0x1C5));
  EXPECT_TRUE(IsTitleRune(0x1C5));
  EXPECT_FALSE(IsTitleRune(0x1C4));
  EXPECT_FALSE(IsTitleRune(0x1C6));
  EXPECT_EQ(ToLowerRune(-1), -1);
  EXPECT_EQ(ToUpperRune(0x7FFFFFFF), 0x7FFFFFFF);
}

TEST(RunePropertiesTest, ExtraUpperAndLowerCaseSymbols) {
  for (Rune c :
       {0x1F88, 0x1F9F, 0x1FBC, 0x1FFC, 0x2160, 0x216F, 0x24B6, 0x24CF}) {
    EXPECT_TRUE(IsUpperRune(c)) << std::hex << c;
  }
  for (Rune c : {0x2170, 0x217F, 0x24D0, 0x24E9}) {
    EXPECT_TRUE(IsLowerRune(c)) << std::hex << c;
  }
  EXPECT_FALSE(IsUpperRune(0x24D0));
  EXPECT_FALSE(IsLowerRune(0x24CF));
}

TEST(RunePropertiesTest, SpaceAndIdeographsFollowTheirFixedLists) {
  for (Rune c : {0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028,
                 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF}) {
    EXPECT_TRUE(IsSpaceRune(c)) << std::hex << c;
  }
  // 0x200B lies just past the U+2000 to U+200A run, and 0x180E is not in the fixed list.
  for (Rune c : {0x08, 0x0E, 0x200B, 0x180E, -1}) {
    EXPECT_FALSE(IsSpaceRune(c)) << std::hex << c;
  }
  for (Rune c : {0x3006, 0x3007, 0x3021, 0x303A, 0x4E00, 0x9FBB, 0xFA2D,
                 0x20000, 0x2FA1D}) {
    EXPECT_TRUE(IsIdeographicRune(c)) << std::hex << c;
  }
  // 0x9FBC and 0x9FCC lie past the list's upper end of U+9FBB in the main block.
  for (Rune c : {0x3008, 0x9FBC, 0x9FCC, 0xFA2E, 0x2A6D7, 0x2B740}) {
    EXPECT_FALSE(IsIdeographicRune(c)) << std::hex << c;
  }
}

TEST(RunePropertiesTest, CharactersNewerThanTheTablesHaveNoProperties) {
  EXPECT_FALSE(IsAlphaRune(0x9FCD));       // CJK ideograph of Unicode 8
  EXPECT_EQ(ToUpperRune(0x10D0), 0x10D0);  // upper case target added later
  EXPECT_FALSE(IsDigitRune(0x11950));      // digits of Unicode 13
  EXPECT_EQ(ToLowerRune(0x1E9E), 0xDF);    // in 6.3 already
}

bool SameAge(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  constexpr UVersionInfo kTableVersion = {6, 3, 0, 0};
  // UVersionInfo holds four bytes from major to minor, so memcmp orders versions byte by byte. 6.2
  // gives 6, then 2 < 3, so it counts as old; 7.0 gives 7 > 6, so it counts as newer.
  return std::memcmp(age, kTableVersion, sizeof(age)) <= 0;
}

// The generated tables against the ICU data they came from, for every code
// point of Unicode 6.3 whose mapping targets are as old.
TEST(RunePropertiesTest, TablesAgreeWithIcuForUnchangedCharacters) {
  for (UChar32 c = 0; c <= kMaxRune; ++c) {
    if (!SameAge(c)) continue;
    const int8_t type = u_charType(c);
    // U_GC_L_MASK spans all five letter categories, the same set IsAlphaRune holds.
    ASSERT_EQ(IsAlphaRune(c), (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0) << c;
    ASSERT_EQ(IsDigitRune(c), type == U_DECIMAL_DIGIT_NUMBER) << c;
    // Checked one way only: IsUpperRune also holds non-Lu runes such as the Roman numerals.
    if (type == U_UPPERCASE_LETTER) {
      ASSERT_TRUE(IsUpperRune(c)) << c;
    }
    if (type == U_LOWERCASE_LETTER) {
      ASSERT_TRUE(IsLowerRune(c)) << c;
    }
    const UChar32 upper = u_toupper(c);
    const UChar32 lower = u_tolower(c);
    const UChar32 title = u_totitle(c);
    // A newer target is skipped because the tables leave such a rune mapped to itself.
    if (SameAge(upper)) {
      ASSERT_EQ(ToUpperRune(c), upper) << c;
    }
    if (SameAge(lower)) {
      ASSERT_EQ(ToLowerRune(c), lower) << c;
    }
    if (SameAge(title)) {
      ASSERT_EQ(ToTitleRune(c), title) << c;
    }
  }
}

}  // namespace
