#ifndef PELKO_STRINGS_INTERNAL_ASCII_H_
#define PELKO_STRINGS_INTERNAL_ASCII_H_

// ASCII byte classes shared by the string utilities: whitespace and
// hexadecimal digits, independent of the locale.

#include <string_view>

namespace strings_internal {

// The six ASCII whitespace bytes: space, \t, \n, \v, \f and \r.
inline constexpr std::string_view kAsciiSpaces = " \t\n\v\f\r";

// Whether `c` is one of kAsciiSpaces.
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

// The value of a hexadecimal digit (0-9, a-f, A-F), or -1.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace strings_internal

#endif  // PELKO_STRINGS_INTERNAL_ASCII_H_
