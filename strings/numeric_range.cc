#include "strings/numeric_range.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "absl/strings/ascii.h"

namespace {

bool Contains(const char* set, char c) {
  return c != '\0' && std::strchr(set, c) != nullptr;
}

// A position in the text and what is left of it; -1 left means "up to the
// NUL".
class RangeCursor {
 public:
  RangeCursor(const char* text, std::ptrdiff_t length)
      : position_(text), left_(length) {}

  const char* position() const { return position_; }
  bool Exhausted() const { return left_ == 0; }
  // The current byte; NUL at the end.
  char Peek() const { return Exhausted() ? '\0' : *position_; }
  char PeekAt(std::ptrdiff_t offset) const {
    return left_ >= 0 && offset >= left_ ? '\0' : position_[offset];
  }

  void Skip(std::ptrdiff_t n = 1) {
    position_ += n;
    if (left_ > 0) left_ -= n;
  }
  void Back(std::ptrdiff_t n = 1) {
    position_ -= n;
    if (left_ >= 0) left_ += n;
  }
  bool SkipIf(char c) {
    if (Exhausted() || *position_ != c) return false;
    Skip();
    return true;
  }

  // Reads a number starting with a sign, "." or a digit; returns its text's
  // length, 0 when there is none. A limited text is read from a copy, so
  // strtod never looks past its end.
  std::ptrdiff_t ReadNumber(double* value) {
    const char first = Peek();
    if (first != '+' && first != '-' && first != '.' &&
        !absl::ascii_isdigit(static_cast<unsigned char>(first))) {
      return 0;
    }
    std::string copy;
    const char* start = position_;
    if (left_ >= 0) {
      copy.assign(position_, static_cast<std::size_t>(left_));
      start = copy.c_str();
    }
    char* number_end;
    const double read = std::strtod(start, &number_end);
    const std::ptrdiff_t read_length = number_end - start;
    if (read_length == 0) return 0;
    *value = read;
    Skip(read_length);
    return read_length;
  }

 private:
  const char* position_;
  std::ptrdiff_t left_;
};

// Where the range ends and whether it may end there.
bool Terminate(const RangeCursor& cursor, const char* range_start,
               bool range_form, const char** end,
               const NumericRangeOptions& options) {
  *end = cursor.position();
  const char next = cursor.Peek();
  if (next == '\0') return options.end_terminates;
  if (!Contains(options.terminator_chars, next)) return false;
  // "7.." where strtod took "7.": the range ends before that dot. The end
  // never moves before the text.
  if (range_form && next == '.' && *end > range_start) --*end;
  return true;
}

bool ParseComparison(RangeCursor& cursor, const char* text, const char** end,
                     double* lower, double* upper, bool* is_currency,
                     const NumericRangeOptions& options) {
  double* const bound = cursor.Peek() == '>' ? lower : upper;
  cursor.Skip();
  if (cursor.Exhausted()) return false;
  cursor.SkipIf('=');
  if (options.allow_dollar_prefix) {
    if (cursor.Exhausted()) return false;
    if (cursor.SkipIf('$') && is_currency != nullptr) *is_currency = true;
  }
  if (cursor.Exhausted()) return false;
  if (!(options.allow_open_marker && cursor.SkipIf('?')) &&
      cursor.ReadNumber(bound) == 0) {
    return false;
  }
  return Terminate(cursor, text, /*range_form=*/false, end, options);
}

}  // namespace

bool ParseNumericRange(const char* text, std::ptrdiff_t length,
                       const char** end, double* lower, double* upper,
                       bool* is_currency, const NumericRangeOptions& options) {
  if (!options.keep_unbounded) {
    *lower = -std::numeric_limits<double>::infinity();
    *upper = std::numeric_limits<double>::infinity();
  }
  const double saved_lower = *lower;
  if (is_currency != nullptr && options.allow_dollar_prefix)
    *is_currency = false;

  RangeCursor cursor(text, length);
  const char first = cursor.Peek();
  if (options.allow_comparison && (first == '<' || first == '>')) {
    return ParseComparison(cursor, text, end, lower, upper, is_currency,
                           options);
  }

  const bool dot_separates = Contains(options.separator_chars, '.');
  bool dollar_seen = options.allow_dollar_prefix && cursor.SkipIf('$');

  // A leading "-" is the first number's sign, or the whole of "-5" meaning
  // "up to 5"; without a number after it, it may still separate.
  bool leading_minus = false;
  int given = 0;
  bool first_is_number = false;
  bool dot_given_back = false;
  if (!dollar_seen && Contains(options.separator_chars, '-') &&
      options.required_bounds <= 1 && cursor.SkipIf('-')) {
    if (cursor.ReadNumber(lower) > 0) {
      leading_minus = true;
    } else {
      cursor.Back();
    }
  }
  if (leading_minus) {
    first_is_number = true;
  } else if (options.allow_open_marker && cursor.SkipIf('?')) {
    ++given;
  } else {
    first_is_number = cursor.ReadNumber(lower) > 0;
  }
  if (first_is_number) {
    ++given;
    // "1..2" and "-1..2": strtod took "1." and the dot belongs to the
    // separator.
    if (dot_separates && cursor.position()[-1] == '.') {
      cursor.Back();
      dot_given_back = true;
    }
  }
  if (given == 0 && options.required_bounds >= 2) return false;
  if (dollar_seen && given == 0) {
    cursor.Back();
    dollar_seen = false;
  }

  // The separator: any listed byte but ".", which must be doubled or
  // followed by another separator byte.
  bool separated = false;
  const char next = cursor.Peek();
  if (Contains(options.separator_chars, next)) {
    if (next != '.') {
      cursor.Skip();
      separated = true;
    } else if (const char after = cursor.PeekAt(1);
               after == '.' || Contains(options.separator_chars, after)) {
      cursor.Skip(2);
      if (dot_given_back && after == '.' && cursor.Peek() == '.') cursor.Skip();
      separated = true;
    }
  }

  if (!separated) {
    if (dot_given_back) cursor.SkipIf('.');
    if (leading_minus) {
      *upper = *lower;
      *lower = saved_lower;
    } else if (options.separator_required || options.required_bounds >= 2 ||
               (options.required_bounds == 1 && given == 0)) {
      return false;
    }
    if (is_currency != nullptr && dollar_seen) *is_currency = true;
    return Terminate(cursor, text, /*range_form=*/true, end, options);
  }

  if (leading_minus) *lower = -*lower;
  const bool second_dollar =
      (dollar_seen || (options.allow_dollar_prefix && given == 0)) &&
      cursor.SkipIf('$');
  bool second_given = false;
  if (options.allow_open_marker && cursor.SkipIf('?')) {
    second_given = true;
  } else if (cursor.ReadNumber(upper) > 0) {
    second_given = true;
  }
  if (given + (second_given ? 1 : 0) <
      static_cast<int>(options.required_bounds)) {
    return false;
  }
  if (second_dollar && !second_given) cursor.Back();
  if (is_currency != nullptr &&
      (dollar_seen || (second_dollar && second_given))) {
    *is_currency = true;
  }
  return Terminate(cursor, text, /*range_form=*/true, end, options);
}
