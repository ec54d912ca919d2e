#ifndef PELKO_UTIL_UTF8_INTERNAL_UTF8_CASE_TABLES_H_
#define PELKO_UTIL_UTF8_INTERNAL_UTF8_CASE_TABLES_H_

// The replace tables of the case transforms, after Unicode 13.0, generated
// into utf8_case_tables.cc. Rows of 64 entries: they take structurally
// valid UTF-8 only.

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

}  // namespace utf8_internal

#endif  // PELKO_UTIL_UTF8_INTERNAL_UTF8_CASE_TABLES_H_
