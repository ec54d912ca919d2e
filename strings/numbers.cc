/*
 * Converts between numbers and text. Hexadecimal output writes fixed-width digits through
 * WriteHex, and hexadecimal input accumulates nibbles through AccumulateHex. ParseHex128 splits
 * its text so that the last 16 digits form the low half. Doubles are printed with snprintf, and
 * floats go through to_chars and WritePositiveFloat. The integer readers with a default copy their
 * view into a NUL-terminated buffer in ParseOrDefault for a C conversion, whereas ParseUint64Base
 * reads digits itself with explicit overflow checks.
 */
#include "strings/numbers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/logging.h"
#include "base/stringprintf.h"
#include "strings/internal/ascii.h"

namespace {

using strings_internal::HexDigitValue;
using strings_internal::IsAsciiSpace;

// Tag passed to the raw logging and check macros.
constexpr char kFile[] = "strings/numbers";

constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The value of `c` as a digit of bases up to 36, or 36.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 36 is above every accepted base, so a caller's digit >= base test rejects any byte that is not
  // a letter or digit.
  return 36;
}

void WriteHex(std::uint64_t value, char* out) {
  // Fills all 16 positions from the right, one nibble each, so leading positions come out as '0':
  // 0xab gives fourteen zeros and then "ab".
  for (int i = 15; i >= 0; --i, value >>= 4)
    out[i] = kLowerHexDigits[value & 0xF];
}

// Accumulates hexadecimal digits; false at the first other byte.
bool AccumulateHex(std::string_view digits, std::uint64_t* value) {
  std::uint64_t result = 0;
  for (char c : digits) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return false;
    // Shifting left by 4 drops the top bits, so more than 16 digits would lose the leading ones.
    // The callers here pass at most 16 digits.
    result = (result << 4) | static_cast<std::uint64_t>(digit);
  }
  *value = result;
  return true;
}

// Copies `text` into a NUL-terminated buffer for the C conversion
// `convert(text, &end)`; `default_value` when it reads nothing.
template <typename T, typename Convert>
T ParseOrDefault(std::string_view text, T default_value, Convert convert) {
  // A text under 48 bytes fits with its NUL on the stack. A longer one is copied into a
  // std::string, so the C conversion always sees a terminated copy.
  char stack_buffer[48];
  std::string heap_buffer;
  const char* c_text;
  if (text.size() < sizeof(stack_buffer)) {
    std::memcpy(stack_buffer, text.data(), text.size());
    stack_buffer[text.size()] = '\0';
    c_text = stack_buffer;
  } else {
    heap_buffer.assign(text);
    c_text = heap_buffer.c_str();
  }
  char* end;
  const T value = convert(c_text, &end);
  // end equal to the start means no number was read, and only that case gives the default. A
  // partial read keeps its value.
  return end == c_text ? default_value : value;
}

// Writes `value` (positive, finite) in the forms SimpleFtoa documents.
char* WritePositiveFloat(float value, char* out) {
  // Whole numbers in [1, 1e8) print as integers, for example "3". These have at most 8 digits,
  // which fit in the 12 bytes.
  if (value >= 1.0f && value < 1e8f && value == std::floor(value)) {
    return std::to_chars(out, out + 12, static_cast<std::uint32_t>(value)).ptr;
  }
  // The shortest digits that read back as `value`, as d.ddde+XX.
  char scientific[kFastToBufferSize];
  char* const scientific_end =
      std::to_chars(scientific, scientific + sizeof(scientific), value,
                    std::chars_format::scientific)
          .ptr;
  const double magnitude = value;
  // Outside [1e-4, 1e8), the scientific text is used as it is.
  if (magnitude < 1e-4 || magnitude >= 1e8) {
    std::memcpy(out, scientific,
                static_cast<std::size_t>(scientific_end - scientific));
    return out + (scientific_end - scientific);
  }
  const char* const exponent_mark = static_cast<const char*>(std::memchr(
      scientific, 'e', static_cast<std::size_t>(scientific_end - scientific)));
  const char* exponent_text = exponent_mark + 1;
  if (*exponent_text == '+') ++exponent_text;  // from_chars takes no '+'
  int exponent = 0;
  std::from_chars(exponent_text, scientific_end, exponent);
  char digits[kFastToBufferSize];
  int digit_count = 0;
  // Collecting the digits without the point turns "1e-03" into the digit "1" with exponent -3.
  for (const char* p = scientific; p < exponent_mark; ++p) {
    if (*p != '.') digits[digit_count++] = *p;
  }
  // A negative exponent e needs -e-1 zeros after "0.": exponent -3 writes "0.", then 2 zeros, then
  // "1", giving "0.001".
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    for (int i = -1; i > exponent; --i) *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(digit_count));
    return out + digit_count;
  }
  // exponent + 1 digits go before the point, padded with zeros if the digits run out. 1.2345e+03
  // gives "1234" and then ".5".
  const int integer_digits = exponent + 1;
  for (int i = 0; i < integer_digits; ++i) {
    *out++ = i < digit_count ? digits[i] : '0';
  }
  if (digit_count > integer_digits) {
    *out++ = '.';
    std::memcpy(out, digits + integer_digits,
                static_cast<std::size_t>(digit_count - integer_digits));
    out += digit_count - integer_digits;
  }
  return out;
}

}  // namespace

void StripLeadingZeros(std::string* text) {
  if (text->size() < 2 || (*text)[0] != '0') return;
  const std::size_t first_kept = text->find_first_not_of('0');
  // npos means every byte is '0', so all bytes but the last are erased and "0" remains.
  text->erase(0,
              first_kept == std::string::npos ? text->size() - 1 : first_kept);
}

std::string Uint64ToHexString(std::uint64_t value) {
  std::string text(16, '0');
  WriteHex(value, text.data());
  return text;
}

std::string Uint128ToHexString(absl::uint128 value) {
  std::string text(32, '0');
  WriteHex(absl::Uint128High64(value), text.data());
  WriteHex(absl::Uint128Low64(value), text.data() + 16);
  return text;
}

bool ParseHex64Exact(std::string_view text, std::uint64_t* value) {
  // The size check comes first, so for any other length AccumulateHex never runs and *value is
  // left untouched.
  return text.size() == 16 && AccumulateHex(text, value);
}

bool ParseHex128(std::string_view text, absl::uint128* value) {
  *value = 0;
  if (text.empty() || text.size() > 32) return false;
  // Digits beyond the last 16 belong to the high half: 20 digits give 4 high and 16 low. With 16
  // or fewer, the high part is empty and AccumulateHex leaves it 0.
  const std::size_t high_digits = text.size() > 16 ? text.size() - 16 : 0;
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  if (!AccumulateHex(text.substr(0, high_digits), &high) ||
      !AccumulateHex(text.substr(high_digits), &low)) {
    return false;
  }
  *value = absl::MakeUint128(high, low);
  return true;
}

bool IsHexDigits(std::string_view text) {
  for (char c : text) {
    if (HexDigitValue(c) < 0) return false;
  }
  return true;
}

char* DoubleToTextBuffer(double value, char* buffer) {
  std::snprintf(buffer, kFastToBufferSize, "%.*g", 15, value);
  // If strtod reads the 15-digit text back as the same value, that text is kept. Non-finite values
  // skip this check and take the 17-digit form.
  if (std::isfinite(value) && std::strtod(buffer, nullptr) == value) {
    return buffer;
  }
  std::snprintf(buffer, kFastToBufferSize, "%.*g", 17, value);
  return buffer;
}

char* FloatToTextBuffer(float value, char* buffer) {
  char* out = buffer;
  if (std::isnan(value)) {
    std::memcpy(out, "nan", 3);
    out += 3;
  } else {
    // signbit also catches -0.0f, so it prints as "-0". The sign is written once, before the
    // magnitude is formatted.
    if (std::signbit(value)) {
      *out++ = '-';
      value = -value;
    }
    // Zero and infinity are settled here, so WritePositiveFloat only sees positive finite values.
    if (value == 0.0f) {
      *out++ = '0';
    } else if (std::isinf(value)) {
      std::memcpy(out, "inf", 3);
      out += 3;
    } else {
      out = WritePositiveFloat(value, out);
    }
  }
  *out = '\0';
  return buffer;
}

std::string SimpleDtoa(double value) {
  char buffer[kFastToBufferSize];
  // The returned pointer is copied into the std::string before buffer goes out of scope.
  return DoubleToTextBuffer(value, buffer);
}

std::string SimpleFtoa(float value) {
  char buffer[kFastToBufferSize];
  return FloatToTextBuffer(value, buffer);
}

const char* BoolToText(bool value) { return value ? "true" : "false"; }

bool ParseBoolOrDefault(std::string_view text, bool default_value) {
  std::size_t start = 0;
  while (start < text.size() && IsAsciiSpace(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() &&
         std::isalnum(static_cast<unsigned char>(text[end]))) {
    ++end;
  }
  const std::string_view word = text.substr(start, end - start);
  const auto is = [word](std::string_view candidate) {
    if (word.size() != candidate.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      // Every candidate is lowercase, so lowering only the word gives a case-insensitive match.
      if (std::tolower(static_cast<unsigned char>(word[i])) != candidate[i]) {
        return false;
      }
    }
    return true;
  };
  if (is("1") || is("y") || is("yes") || is("true")) return true;
  if (is("0") || is("n") || is("no") || is("false")) return false;
  return default_value;
}

double ParseDoubleOrDefault(const char* text, double default_value) {
  // errno is cleared so that a range error from this strtod call is not confused with an earlier
  // one. The old value is put back when the call left errno untouched.
  const int saved_errno = errno;
  errno = 0;
  char* end;
  const double value = std::strtod(text, &end);
  const bool failed = errno != 0 || end == text;
  if (errno == 0) errno = saved_errno;
  return failed ? default_value : value;
}

std::int32_t ParseInt32OrDefault(std::string_view text,
                                 std::int32_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return StrToInt32(s, end, 0);
  });
}

std::uint32_t ParseUint32OrDefault(std::string_view text,
                                   std::uint32_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return StrToUint32(s, end, 0);
  });
}

std::int32_t ParseDecimalInt32OrDefault(std::string_view text,
                                        std::int32_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return StrToInt32(s, end, 10);
  });
}

std::uint32_t ParseDecimalUint32OrDefault(std::string_view text,
                                          std::uint32_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return StrToUint32(s, end, 10);
  });
}

std::int64_t ParseInt64OrDefault(std::string_view text,
                                 std::int64_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return static_cast<std::int64_t>(std::strtoll(s, end, 0));
  });
}

std::uint64_t ParseUint64OrDefault(std::string_view text,
                                   std::uint64_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return static_cast<std::uint64_t>(std::strtoull(s, end, 0));
  });
}

std::uint64_t ParseHexUint64OrDefault(std::string_view text,
                                      std::uint64_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return static_cast<std::uint64_t>(std::strtoull(s, end, 16));
  });
}

std::int64_t ParseDecimalInt64OrDefault(std::string_view text,
                                        std::int64_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return static_cast<std::int64_t>(std::strtoll(s, end, 10));
  });
}

std::uint64_t ParseDecimalUint64OrDefault(std::string_view text,
                                          std::uint64_t default_value) {
  return ParseOrDefault(text, default_value, [](const char* s, char** end) {
    return static_cast<std::uint64_t>(std::strtoull(s, end, 10));
  });
}

bool ParseUint64Base(std::string_view text, std::uint64_t* value, int base) {
  *value = 0;
  // A view whose data pointer is null is rejected before any byte is read.
  if (text.data() == nullptr) return false;
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  if (text.empty()) return false;
  if (text.front() == '-') return false;
  if (text.front() == '+') {
    text.remove_prefix(1);
    // A lone "+" has no digits.
    if (text.empty()) return false;
  }
  const bool hex_prefix =
      text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (base == 0 || base == 16) {
    if (hex_prefix) {
      // "0x" with nothing after it is rejected.
      if (text.size() == 2) return false;
      text.remove_prefix(2);
      base = 16;
    } else if (base == 0 && text[0] == '0') {
      text.remove_prefix(1);
      base = 8;
    } else if (base == 0) {
      base = 10;
    }
  } else if (base < 2 || base > 36) {
    return false;
  }
  const auto unsigned_base = static_cast<std::uint64_t>(base);
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t result = 0;
  for (char c : text) {
    const int digit = DigitValue(c);
    // A bad digit stores the partial result before failing: "12z" in base 10 leaves 12.
    if (digit >= base) {
      *value = result;
      return false;
    }
    // Both the product and the sum must stay within 64 bits.
    if (result > max / unsigned_base ||
        result * unsigned_base > max - static_cast<std::uint64_t>(digit)) {
      *value = max;
      return false;
    }
    // Reached only when result * base + digit fits. In base 10, 1844674407370955161 * 10 + 5 is
    // exactly the maximum, while a digit of 6 would overflow.
    result = result * unsigned_base + static_cast<std::uint64_t>(digit);
  }
  *value = result;
  return true;
}

std::uint64_t ParseSizeWithMnemonic(const char* text) {
  char* end;
  // strtoull stops at the first non-digit, so end points at the suffix or at the terminator.
  const std::uint64_t number = std::strtoull(text, &end, 10);
  const char suffix =
      static_cast<char>(std::toupper(static_cast<unsigned char>(*end)));
  switch (suffix) {
    case '\0':
      return number;
    case 'K':
      return number << 10;
    case 'M':
      return number << 20;
    case 'G':
      return number << 30;
    case 'T':
      return number << 40;
  }
  // Any suffix other than the four letters or the terminator falls through to this fatal log.
  BASE_RAW_LOG(
      kFile, FATAL,
      "Invalid mnemonic: '%c'; should be one of 'K', 'M', 'G', and 'T'.",
      suffix);
}

std::string FormatSizeWithMnemonic(std::int64_t value) {
  std::string text;
  // Negating in unsigned arithmetic covers the minimum int64, whose magnitude 2^63 fits in uint64,
  // where -value would overflow.
  auto magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    text.push_back('-');
    magnitude = 0 - magnitude;
  }
  struct Unit {
    int shift;
    std::uint64_t from;
    char suffix;
  };
  static constexpr Unit kUnits[] = {{40, std::uint64_t{1} << 41, 'T'},
                                    {30, std::uint64_t{1} << 31, 'G'},
                                    {20, std::uint64_t{1} << 21, 'M'},
                                    {10, 2048, 'K'}};
  // Units run from the largest down, and each starts at twice its size so the printed count is at
  // least 2: 3 * 2^30 reaches the G threshold of 2^31 and prints "3G".
  for (const Unit& unit : kUnits) {
    if (magnitude >= unit.from) {
      // The shift truncates: 3000 prints "2K".
      text += std::to_string(magnitude >> unit.shift);
      text.push_back(unit.suffix);
      return text;
    }
  }
  text += std::to_string(magnitude);
  return text;
}

std::size_t Uint64ToBase36(std::uint64_t value, std::size_t buf_size,
                           char* buffer) {
  BASE_RAW_CHECK(kFile, buf_size > 0, "Buffer size must be positive.");
  BASE_RAW_CHECK(kFile, buffer != nullptr,
                 "Output buffer must not be nullptr.");
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // Digits go in from the end, then move to the front with their NUL.
  char* out = buffer + buf_size - 1;
  *out = '\0';
  // Digits are written backwards from the byte before the NUL. The do-while makes zero still write
  // "0". Reaching the buffer start with digits left means they do not fit, and 0 is returned.
  do {
    if (out == buffer) return 0;
    *--out = kDigits[value % 36];
    value /= 36;
  } while (value != 0);
  const auto digits = static_cast<std::size_t>(buffer + buf_size - 1 - out);
  // memmove handles the overlap when shifting the digits and their NUL to the front. For value 36
  // and buf_size 3, "10" lands in bytes 0 and 1 directly, and the move is in place.
  std::memmove(buffer, out, digits + 1);
  return digits;
}
