#ifndef PELKO_UTIL_UTF8_INTERNAL_UTF8_CASE_TABLES_H_
#define PELKO_UTIL_UTF8_INTERNAL_UTF8_CASE_TABLES_H_

// The replace tables of the case and width transforms, after Unicode 13.0,
// generated into utf8_replace_tables.cc. Replace tables have rows of 64
// entries: they take structurally valid UTF-8 only. Each scan table stops
// with kExitReject at the first character its replace table changes.

#include "util/utf8/internal/utf8statetable.h"

namespace utf8_internal {

// Full case folding (CaseFolding status C and F): U+00DF to "ss".
extern const UTF8StateTable kFoldCaseTable;
// Simple lowercase mapping.
extern const UTF8StateTable kLowerCaseTable;
// Simple lowercase, and full-width digits and letters to ASCII.
extern const UTF8StateTable kLowerCaseWidthTable;
// The previous table, and the half-width forms U+FF65 to U+FF9F to their
// narrow decompositions, with the voiced-mark rule (kExitRemapKana).
extern const UTF8StateTable kLowerCaseWidthKanaTable;
// Simple uppercase and titlecase mappings.
extern const UTF8StateTable kUpperCaseTable;
extern const UTF8StateTable kTitleCaseTable;

// Characters with a wide compatibility decomposition (U+3000, U+FF01 to
// U+FF60, U+FFE0 to U+FFE6) to it; when the text is not plain, U+FF02,
// U+FF06, U+FF07, U+FF1C and U+FF1E to "&quot;", "&amp;", "&apos;", "&lt;"
// and "&gt;".
extern const UTF8StateTable kFullWidthToAsciiScan;
extern const UTF8StateTable kFullWidthToAsciiReplace;
// Full-width digits and letters to ASCII, case kept.
extern const UTF8StateTable kFullWidthAlnumToAsciiScan;
extern const UTF8StateTable kFullWidthAlnumToAsciiReplace;
// Katakana and their marks to the half-width forms; a voiced letter to the
// half-width letter and voiced mark.
extern const UTF8StateTable kKatakanaToHalfWidthScan;
extern const UTF8StateTable kKatakanaToHalfWidthReplace;

}  // namespace utf8_internal

#endif  // PELKO_UTIL_UTF8_INTERNAL_UTF8_CASE_TABLES_H_
