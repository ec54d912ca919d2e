// Numeric ranges of arbitrary text under options taken from the input: the
// end stays inside the given length, and a limited text reads as the same
// text NUL-terminated at that length.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "strings/numeric_range.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  NumericRangeOptions options;
  options.separator_chars = flags & 1 ? "-." : "-";
  options.separator_required = flags & 2;
  options.terminator_chars = flags & 4 ? ",.$" : ",";
  options.end_terminates = !(flags & 8);
  options.allow_open_marker = flags & 16;
  options.keep_unbounded = flags & 32;
  options.allow_dollar_prefix = flags & 64;
  options.allow_comparison = flags & 128;
  options.required_bounds = size % 3;

  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(text.size());
  const char* end = nullptr;
  double lower = 0;
  double upper = 0;
  bool currency = false;
  const bool ok = ParseNumericRange(text.data(), length, &end, &lower, &upper,
                                    &currency, options);
  if (ok) PELKO_FUZZ_CHECK(end >= text.data() && end <= text.data() + length);

  // The unlimited form reads the same bytes up to the first NUL.
  const std::string c_text = text.substr(0, text.find('\0'));
  const char* c_end = nullptr;
  double c_lower = 0;
  double c_upper = 0;
  const bool c_ok = ParseNumericRange(c_text.c_str(), -1, &c_end, &c_lower,
                                      &c_upper, nullptr, options);
  if (c_text.size() == text.size() && ok && c_ok) {
    PELKO_FUZZ_CHECK(c_end - c_text.c_str() == end - text.data());
  }
  return 0;
}
