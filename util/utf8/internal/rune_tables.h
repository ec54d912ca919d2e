#ifndef PELKO_UTIL_UTF8_INTERNAL_RUNE_TABLES_H_
#define PELKO_UTIL_UTF8_INTERNAL_RUNE_TABLES_H_

// The character data behind the rune properties and simple case mappings
// (Unicode 6.3), generated into rune_tables.cc. Every array is sorted by code
// point and its entries do not overlap, so a binary search finds the one
// entry that can hold a code point.

#include <cstdint>

#include "absl/types/span.h"

namespace utf8_internal {

// A mapping stores its difference plus this bias, so that it is unsigned.
inline constexpr uint32_t kRuneDeltaBias = 0x100000;

// A set of code points.
struct RuneSetTable {
  absl::Span<const uint32_t> ranges;       // pairs low, high
  absl::Span<const uint32_t> alternating;  // pairs low, high: low, low + 2, ...
  absl::Span<const uint32_t> singles;      // code points
};

// A mapping between code points; code points it does not hold map to
// themselves.
struct RuneMappingTable {
  absl::Span<const uint32_t> ranges;       // triples low, high, biased delta
  absl::Span<const uint32_t> alternating;  // the same, every second code point
  absl::Span<const uint32_t> singles;      // pairs code point, biased delta
};

extern const RuneSetTable kAlphaRunes;  // general categories Lu Ll Lt Lm Lo
extern const RuneSetTable kDigitRunes;  // Nd
extern const RuneSetTable kUpperRunes;  // Lu and upper-case-like symbols
extern const RuneSetTable kLowerRunes;  // Ll and lower-case-like symbols
extern const RuneMappingTable kToUpperRunes;
extern const RuneMappingTable kToLowerRunes;
extern const RuneMappingTable kToTitleRunes;

}  // namespace utf8_internal

#endif  // PELKO_UTIL_UTF8_INTERNAL_RUNE_TABLES_H_
