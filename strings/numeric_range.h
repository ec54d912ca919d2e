#ifndef PELKO_STRINGS_NUMERIC_RANGE_H_
#define PELKO_STRINGS_NUMERIC_RANGE_H_

// Reading a range of floating values at the start of a text: "10-20",
// "1.5..3", "-5" (up to 5), "5-" (from 5), "$5-$9", "?-7", ">=4", each form
// allowed or not by the options.

#include <cstddef>
#include <cstdint>

struct NumericRangeOptions {
  // Bytes that may separate the bounds. "-" may also be a leading sign or
  // the whole of "-5"; "." stands for ".." (or "...").
  const char* separator_chars = "-";
  // A single value without a separator is refused.
  bool separator_required = false;
  // Bytes that may follow the range.
  const char* terminator_chars = "";
  // The range may also end at a NUL or at the end of the given length.
  bool end_terminates = true;
  // "?" may stand for a bound: unbounded on that side.
  bool allow_open_marker = false;
  // How many bounds (0, 1 or 2) must be given, as numbers or "?".
  std::uint32_t required_bounds = 0;
  // The bounds are not preset to -inf and +inf; only parsed ones are written.
  bool keep_unbounded = false;
  // "$" may precede the first bound (and then the second).
  bool allow_dollar_prefix = false;
  // The text may instead be "<", "<=", ">" or ">=" and one bound.
  bool allow_comparison = false;
};

// Reads the range at the start of `text` (`length` bytes, or up to its NUL
// when -1) into `*lower` and `*upper`, numbers being read by strtod, and
// stores in `*end` where it stopped. `*is_currency`, when given, tells
// whether a "$" prefixed a bound. False when the text is refused; `*end` and
// the bounds may have been written.
bool ParseNumericRange(const char* text, std::ptrdiff_t length,
                       const char** end, double* lower, double* upper,
                       bool* is_currency, const NumericRangeOptions& options);

#endif  // PELKO_STRINGS_NUMERIC_RANGE_H_
