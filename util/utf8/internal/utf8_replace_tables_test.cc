// Every mapping of the generated replace tables, character by character
// through the replacement engine, against ICU's data cut back to Unicode
// 13.0 as the generator cuts it; and the scan tables stop exactly at the
// characters their replace tables change.

#include "util/utf8/internal/utf8_replace_tables.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "util/utf8/internal/utf8statetable.h"

namespace {

using utf8_internal::kFoldCaseTable;
using utf8_internal::kFullWidthAlnumToAsciiReplace;
using utf8_internal::kFullWidthAlnumToAsciiScan;
using utf8_internal::kFullWidthToAsciiReplace;
using utf8_internal::kFullWidthToAsciiScan;
using utf8_internal::kKatakanaToHalfWidthReplace;
using utf8_internal::kKatakanaToHalfWidthScan;
using utf8_internal::kLowerCaseTable;
using utf8_internal::kLowerCaseWidthKanaTable;
using utf8_internal::kLowerCaseWidthTable;
using utf8_internal::kTitleCaseTable;
using utf8_internal::kUpperCaseTable;

// Whether `c` was assigned no later than Unicode 13.0. u_charAge fills four version bytes, and
// memcmp orders them major first, so 12.1 and 13.0 pass and 14.0 fails.
bool OfTableVersion(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  constexpr UVersionInfo kTableVersion = {13, 0, 0, 0};
  return std::memcmp(age, kTableVersion, sizeof(age)) <= 0;
}

bool AllOfTableVersion(const icu::UnicodeString& text) {
  // Steps by U16_LENGTH, so a supplementary character of two UTF-16 units is checked once, at its
  // start.
  for (int32_t i = 0; i < text.length(); i += U16_LENGTH(text.char32At(i))) {
    if (!OfTableVersion(text.char32At(i))) return false;
  }
  return true;
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The table's output for `text`, which must be taken whole.
std::string Replaced(const UTF8StateTable& table, const std::string& text,
                     bool plain_text = false) {
  // The inputs here are one character or a pair, so sixteen spare bytes leave room for a mapping
  // that lengthens them.
  std::string output(text.size() + 16, '\0');
  int32_t consumed, filled, changed;
  // A single call must take the whole input and end with kExitOK; running out of room or stopping
  // early shows as a failure.
  const int exit = GenericReplace(
      table, text, output.data(), static_cast<int32_t>(output.size()),
      plain_text, &consumed, &filled, &changed, nullptr);
  EXPECT_EQ(exit, kExitOK) << testing::PrintToString(text);
  EXPECT_EQ(static_cast<size_t>(consumed), text.size());
  output.resize(filled);
  return output;
}

// `expected(c)` for every code point of the table version, or `c` itself
// when the mapping reaches a newer character.
void ExpectEveryCharacter(
    const UTF8StateTable& table,
    const std::function<icu::UnicodeString(UChar32)>& expected,
    const UTF8StateTable* scan_table = nullptr, bool plain_text = false) {
  // Stops after ten mismatches to keep the failure output short.
  int mismatches = 0;
  for (UChar32 c = 0; c <= 0x10FFFF && mismatches < 10; ++c) {
    // Surrogates cannot be encoded as valid UTF-8, and characters newer than 13.0 are outside the
    // tables.
    if ((c >= 0xD800 && c <= 0xDFFF) || !OfTableVersion(c)) continue;
    icu::UnicodeString want = expected(c);
    // When the mapping produces a character newer than 13.0, the table is expected to leave `c`
    // unchanged.
    if (!AllOfTableVersion(want)) want = icu::UnicodeString(c);
    const std::string input = Utf8(icu::UnicodeString(c));
    const std::string output = Replaced(table, input, plain_text);
    // The input is one character, so the scan either accepts it whole or stops at 0. Stopping at 0
    // must happen for exactly the characters that the replace table changes.
    if (scan_table != nullptr) {
      int32_t accepted;
      GenericScan(*scan_table, input, &accepted);
      EXPECT_EQ(accepted == 0, output != input) << "U+" << std::hex << c;
    }
    if (output != Utf8(want)) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << c << ": "
                    << testing::PrintToString(output) << " instead of "
                    << testing::PrintToString(Utf8(want));
    }
  }
}

// Wraps a single-code-point ICU mapping such as u_tolower.
icu::UnicodeString Simple(UChar32 (*map)(UChar32), UChar32 c) {
  return icu::UnicodeString(map(c));
}

// Full-width digits and letters to ASCII, over `base`.
icu::UnicodeString FoldWidth(
    UChar32 c, const std::function<icu::UnicodeString(UChar32)>& base) {
  // Full-width digits and both letter cases map linearly to ASCII, with letters lowercased: U+FF21
  // and U+FF41 both become 'a'.
  if (c >= 0xFF10 && c <= 0xFF19) return icu::UnicodeString(c - 0xFF10 + '0');
  if (c >= 0xFF21 && c <= 0xFF3A) return icu::UnicodeString(c - 0xFF21 + 'a');
  if (c >= 0xFF41 && c <= 0xFF5A) return icu::UnicodeString(c - 0xFF41 + 'a');
  return base(c);
}

bool HasDecompositionType(UChar32 c, UDecompositionType type) {
  return u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == type;
}

// A character's own decomposition, one level deep: the tables map to it,
// not to the full recursive one (U+FFE3 is U+00AF).
icu::UnicodeString Decomposition(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString decomposition;
  icu::Normalizer2::getNFKDInstance(status)->getRawDecomposition(c,
                                                                 decomposition);
  return decomposition;
}

// Only the half-width range U+FF65 to U+FF9F uses its raw NFKD decomposition; every other code
// point, and any code point without a decomposition, stays itself.
icu::UnicodeString NarrowDecomposition(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString decomposition;
  if (c >= 0xFF65 && c <= 0xFF9F &&
      icu::Normalizer2::getNFKDInstance(status)->getRawDecomposition(
          c, decomposition)) {
    return decomposition;
  }
  return icu::UnicodeString(c);
}

TEST(CaseTablesTest, FullCaseFolding) {
  // ICU's default full fold gives the multi-character results, such as U+00DF to "ss".
  ExpectEveryCharacter(kFoldCaseTable, [](UChar32 c) {
    icu::UnicodeString text(c);
    return text.foldCase(U_FOLD_CASE_DEFAULT);
  });
}

TEST(CaseTablesTest, SimpleLowerUpperAndTitleCase) {
  ExpectEveryCharacter(kLowerCaseTable,
                       [](UChar32 c) { return Simple(u_tolower, c); });
  ExpectEveryCharacter(kUpperCaseTable,
                       [](UChar32 c) { return Simple(u_toupper, c); });
  ExpectEveryCharacter(kTitleCaseTable,
                       [](UChar32 c) { return Simple(u_totitle, c); });
}

TEST(CaseTablesTest, LowerCaseWithWidthAndKanaFolding) {
  const auto lower = [](UChar32 c) { return Simple(u_tolower, c); };
  ExpectEveryCharacter(kLowerCaseWidthTable,
                       [&](UChar32 c) { return FoldWidth(c, lower); });
  // A half-width form with a decomposition maps to that decomposition; anything else gets the
  // width and lowercase folding.
  ExpectEveryCharacter(kLowerCaseWidthKanaTable, [&](UChar32 c) {
    const icu::UnicodeString narrow = NarrowDecomposition(c);
    return narrow != icu::UnicodeString(c) ? narrow : FoldWidth(c, lower);
  });
}

TEST(CaseTablesTest, VoicedMarksJoinExactlyTheLettersThatTakeThem) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  // Every letter of the half-width range is paired with each of the two voiced marks.
  for (UChar32 letter = 0xFF65; letter <= 0xFF9F; ++letter) {
    for (UChar32 mark : {0xFF9E, 0xFF9F}) {
      // U+FF9E joins U+FF73, U+FF76 to U+FF84 and U+FF8A to U+FF8E; U+FF9F joins only U+FF8A to
      // U+FF8E.
      const bool joins = mark == 0xFF9E
                             ? letter == 0xFF73 ||
                                   (letter >= 0xFF76 && letter <= 0xFF84) ||
                                   (letter >= 0xFF8A && letter <= 0xFF8E)
                             : letter >= 0xFF8A && letter <= 0xFF8E;
      icu::UnicodeString pair = NarrowDecomposition(letter);
      pair += NarrowDecomposition(mark);
      // A joining pair is expected composed by NFC into one character; any other pair stays as its
      // two narrow decompositions.
      const icu::UnicodeString want =
          joins ? nfc->normalize(pair, status) : pair;
      icu::UnicodeString input(letter);
      input += mark;
      EXPECT_EQ(Replaced(kLowerCaseWidthKanaTable, Utf8(input)), Utf8(want))
          << std::hex << letter << " " << mark;
    }
  }
}

TEST(WidthTablesTest, FullWidthToAscii) {
  // Only characters whose decomposition type is wide are mapped, each to its one-level
  // decomposition.
  const auto wide = [](UChar32 c) {
    return HasDecompositionType(c, U_DT_WIDE) ? Decomposition(c)
                                              : icu::UnicodeString(c);
  };
  // With plain_text true, the markup characters decompose like the others instead of becoming
  // entities.
  ExpectEveryCharacter(kFullWidthToAsciiReplace, wide, &kFullWidthToAsciiScan,
                       /*plain_text=*/true);
  // In markup the characters that need it become entities.
  const std::string kMarkup[][2] = {
      {"\xEF\xBC\x82", "&quot;"}, {"\xEF\xBC\x86", "&amp;"},
      {"\xEF\xBC\x87", "&apos;"}, {"\xEF\xBC\x9C", "&lt;"},
      {"\xEF\xBC\x9E", "&gt;"},   {"\xEF\xBC\xA1", "A"}};
  // Without plain_text, the five markup characters become entities, while full-width A still
  // becomes a plain "A".
  for (const auto& [from, to] : kMarkup) {
    EXPECT_EQ(Replaced(kFullWidthToAsciiReplace, from, false), to);
  }
}

TEST(WidthTablesTest, FullWidthAlnumToAscii) {
  ExpectEveryCharacter(
      kFullWidthAlnumToAsciiReplace,
      [](UChar32 c) {
        const bool alnum = (c >= 0xFF10 && c <= 0xFF19) ||
                           (c >= 0xFF21 && c <= 0xFF3A) ||
                           (c >= 0xFF41 && c <= 0xFF5A);
        // c - 0xFF10 + '0' equals c - 0xFEE0 for all three ranges, so U+FF21 gives 'A' and U+FF41
        // gives 'a': case is kept.
        return alnum ? icu::UnicodeString(c - 0xFF10 + '0')
                     : icu::UnicodeString(c);
      },
      &kFullWidthAlnumToAsciiScan, /*plain_text=*/true);
}

TEST(WidthTablesTest, KatakanaToHalfWidth) {
  // The half-width forms by their narrow decompositions.
  std::map<UChar32, icu::UnicodeString> narrow;
  // Keys each narrow form by the first code point of its decomposition, so the map goes from a
  // full-width character to its half-width form.
  for (UChar32 c = 0xFF61; c <= 0xFF9F; ++c) {
    if (HasDecompositionType(c, U_DT_NARROW)) {
      narrow[Decomposition(c).char32At(0)] = icu::UnicodeString(c);
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  ExpectEveryCharacter(
      kKatakanaToHalfWidthReplace,
      [&](UChar32 c) -> icu::UnicodeString {
        // The corner brackets and the standalone voiced marks map to half-width forms by fixed
        // pairs.
        switch (c) {
          case 0x300E:
            return icu::UnicodeString(static_cast<UChar32>(0xFF62));
          case 0x300F:
            return icu::UnicodeString(static_cast<UChar32>(0xFF63));
          case 0x309B:
            return icu::UnicodeString(static_cast<UChar32>(0xFF9E));
          case 0x309C:
            return icu::UnicodeString(static_cast<UChar32>(0xFF9F));
          default:
            break;
        }
        const auto found = narrow.find(c);
        if (found != narrow.end()) return found->second;
        icu::UnicodeString parts;
        // A katakana whose canonical decomposition is two characters that both have half-width
        // forms, such as a voiced letter and its mark, maps to those two forms in order.
        if (c >= 0x30A0 && c <= 0x30FF && nfd->getDecomposition(c, parts) &&
            parts.length() == 2 && narrow.count(parts.char32At(0)) != 0 &&
            narrow.count(parts.char32At(1)) != 0) {
          icu::UnicodeString both = narrow[parts.char32At(0)];
          return both += narrow[parts.char32At(1)];
        }
        return icu::UnicodeString(c);
      },
      &kKatakanaToHalfWidthScan, /*plain_text=*/true);
}

}  // namespace
