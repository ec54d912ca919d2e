#ifndef PELKO_UTIL_UTF8_RUNE_PROPERTIES_H_
#define PELKO_UTIL_UTF8_RUNE_PROPERTIES_H_

// Character properties and simple case mappings of single runes, after the
// Unicode Character Database of version 6.3. Runes outside the tables (newer
// characters, negative values) have no property and map to themselves.

#include "util/utf8/rune.h"

// U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF.
bool IsSpaceRune(Rune rune);

// The CJK ideographs of a fixed list, up to U+9FBB in the main block.
bool IsIdeographicRune(Rune rune);

bool IsDigitRune(Rune rune);  // general category Nd
bool IsAlphaRune(Rune rune);  // letters: Lu, Ll, Lt, Lm, Lo

// Lu, the Greek titlecase letters with a subscript iota, the Roman numerals
// and the circled capital letters.
bool IsUpperRune(Rune rune);

// Ll, the small Roman numerals and the circled small letters.
bool IsLowerRune(Rune rune);

// A rune that lower-cases to another one whose title case is the rune again.
bool IsTitleRune(Rune rune);

Rune ToUpperRune(Rune rune);
Rune ToLowerRune(Rune rune);
Rune ToTitleRune(Rune rune);

#endif  // PELKO_UTIL_UTF8_RUNE_PROPERTIES_H_
