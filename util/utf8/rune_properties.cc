/*
 * Answers character-class tests and simple case mappings for single runes. Each class set is three
 * sorted tables: plain ranges, ranges where only every second code point belongs, and single code
 * points. FindEntry binary-searches each table. A mapping looks up a biased delta the same way and
 * adds it to the rune. Space and ideograph tests use lists fixed in the code, and IsTitleRune is
 * derived from the lower and title mappings.
 */
#include "util/utf8/rune_properties.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "absl/types/span.h"
#include "util/utf8/internal/rune_tables.h"

namespace {

using utf8_internal::kRuneDeltaBias;
using utf8_internal::RuneMappingTable;
using utf8_internal::RuneSetTable;

// The entry of `width` values in `table` whose range [first, second] could
// hold `c` (for singles, whose first value is `c`); null when none does.
const uint32_t* FindEntry(absl::Span<const uint32_t> table, size_t width,
                          bool single, uint32_t c) {
  size_t low = 0;
  // Counts whole entries, not values: a ranges table of 10 values with width 2 holds 5 entries.
  // The search needs entries sorted and not overlapping.
  size_t high = table.size() / width;
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const uint32_t* entry = &table[middle * width];
    // A single entry covers only its own value, so its upper end is entry[0].
    const uint32_t last = single ? entry[0] : entry[1];
    if (c < entry[0]) {
      high = middle;
    } else if (c > last) {
      low = middle + 1;
    } else {
      return entry;
    }
  }
  return nullptr;
}

bool InAlternating(const uint32_t* entry, uint32_t c) {
  // An alternating entry covers every second code point from its first one. For an entry starting
  // at 0x100, 0x100 gives 0 and belongs, while 0x101 gives 1 and does not. A null entry is false.
  return entry != nullptr && (c - entry[0]) % 2 == 0;
}

bool InSet(const RuneSetTable& table, Rune rune) {
  // The unsigned conversion turns a negative rune such as -1 into 0xFFFFFFFF for the comparisons
  // in FindEntry.
  const auto c = static_cast<uint32_t>(rune);
  return FindEntry(table.ranges, 2, false, c) != nullptr ||
         InAlternating(FindEntry(table.alternating, 2, false, c), c) ||
         FindEntry(table.singles, 1, true, c) != nullptr;
}

// The biased delta that `table` holds for `c`, or null.
const uint32_t* FindDelta(const RuneMappingTable& table, uint32_t c) {
  // Mapping entries are three wide (first, last, biased delta) and singles two wide (value,
  // delta). The first table that covers the rune wins.
  if (const uint32_t* entry = FindEntry(table.ranges, 3, false, c)) {
    return &entry[2];
  }
  const uint32_t* entry = FindEntry(table.alternating, 3, false, c);
  if (InAlternating(entry, c)) return &entry[2];
  entry = FindEntry(table.singles, 2, true, c);
  return entry != nullptr ? &entry[1] : nullptr;
}

Rune Map(const RuneMappingTable& table, Rune rune) {
  const auto c = static_cast<uint32_t>(rune);
  const uint32_t* delta = FindDelta(table, c);
  // Tracing 'a' (0x61) to 'A' (0x41): the stored value is the bias plus -0x20, so the sum gives
  // 0x61 - 0x20 = 0x41. The uint32_t arithmetic wraps, so downward deltas come out right.
  return delta != nullptr ? static_cast<Rune>(c + *delta - kRuneDeltaBias)
                          : rune;
}

}  // namespace

bool IsSpaceRune(Rune rune) {
  switch (rune) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      // U+2000 to U+200A are one contiguous run, so a single range test covers eleven runes.
      return rune >= 0x2000 && rune <= 0x200A;
  }
}

bool IsIdeographicRune(Rune rune) {
  struct Range {
    Rune low;
    Rune high;
  };
  static constexpr Range kIdeographs[] = {
      {0x3006, 0x3007},   {0x3021, 0x3029},   {0x3038, 0x303A},
      {0x3400, 0x4DB5},   {0x4E00, 0x9FBB},   {0xF900, 0xFA2D},
      {0x20000, 0x2A6D6}, {0x2F800, 0x2FA1D},
  };
  // A linear scan over the eight ranges; any range holding the rune gives true.
  return std::any_of(std::begin(kIdeographs), std::end(kIdeographs),
                     [rune](const Range& range) {
                       return rune >= range.low && rune <= range.high;
                     });
}

bool IsDigitRune(Rune rune) { return InSet(utf8_internal::kDigitRunes, rune); }
bool IsAlphaRune(Rune rune) { return InSet(utf8_internal::kAlphaRunes, rune); }
bool IsUpperRune(Rune rune) { return InSet(utf8_internal::kUpperRunes, rune); }
bool IsLowerRune(Rune rune) { return InSet(utf8_internal::kLowerRunes, rune); }

bool IsTitleRune(Rune rune) {
  // U+01C5 lower-cases to U+01C6, whose title case is U+01C5 again, so it passes. U+01C4 also
  // lower-cases to U+01C6, but that title case is U+01C5, not U+01C4. U+01C6 lower-cases to
  // itself.
  const Rune lower = ToLowerRune(rune);
  return lower != rune && ToTitleRune(lower) == rune;
}

// A rune no table covers comes back unchanged.
Rune ToUpperRune(Rune rune) { return Map(utf8_internal::kToUpperRunes, rune); }
Rune ToLowerRune(Rune rune) { return Map(utf8_internal::kToLowerRunes, rune); }
Rune ToTitleRune(Rune rune) { return Map(utf8_internal::kToTitleRunes, rune); }
