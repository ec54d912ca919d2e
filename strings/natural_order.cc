/*
 * Compares two texts in natural order by walking both from the front. Where both begin with a
 * digit, whole digit runs are consumed and compared by numeric value. Anywhere else, single bytes
 * are compared as unsigned values. Leading zeros are stripped before a digit-run comparison and
 * count only, when asked, as a tie-breaker. The const char* overload wraps both arguments in
 * string_view and forwards.
 */
#include "strings/natural_order.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of `c` (or of digits) at the start of `text`.
std::size_t RunOf(std::string_view text, bool (*in_run)(char)) {
  std::size_t length = 0;
  while (length < text.size() && in_run(text[length])) ++length;
  return length;
}

bool IsZero(char c) { return c == '0'; }

}  // namespace

int NaturalOrderCompare(std::string_view a, std::string_view b,
                        bool leading_zeros_matter) {
  while (!a.empty() && !b.empty()) {
    if (IsDigit(a.front()) && IsDigit(b.front())) {
      // Zeros are removed before the digits are counted, so "007" and "7" both leave a one-digit
      // run. An all-zero run such as "00" leaves no digits and ties with "0".
      const std::size_t a_zeros = RunOf(a, IsZero);
      const std::size_t b_zeros = RunOf(b, IsZero);
      a.remove_prefix(a_zeros);
      b.remove_prefix(b_zeros);
      const std::size_t a_digits = RunOf(a, IsDigit);
      const std::size_t b_digits = RunOf(b, IsDigit);
      // With the zeros gone, a longer digit run is a larger number: "a99" against "a100" has 2
      // digits against 3, so it sorts first.
      if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
      // Runs of equal length compare lexically, which for digits matches numeric order.
      const int by_digits =
          a.substr(0, a_digits).compare(b.substr(0, b_digits));
      if (by_digits != 0) return by_digits;
      if (leading_zeros_matter && a_zeros != b_zeros) {
        return a_zeros > b_zeros ? -1 : 1;
      }
      a.remove_prefix(a_digits);
      b.remove_prefix(b_digits);
      continue;
    }
    const auto a_byte = static_cast<unsigned char>(a.front());
    const auto b_byte = static_cast<unsigned char>(b.front());
    if (a_byte != b_byte) return a_byte < b_byte ? -1 : 1;
    a.remove_prefix(1);
    b.remove_prefix(1);
  }
  // The texts are equal only when both ran out together; otherwise the one that ran out first
  // sorts first.
  if (a.empty() == b.empty()) return 0;
  return a.empty() ? -1 : 1;
}

int NaturalOrderCompare(const char* a, const char* b,
                        bool leading_zeros_matter) {
  return NaturalOrderCompare(std::string_view(a), std::string_view(b),
                             leading_zeros_matter);
}
