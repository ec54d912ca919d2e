#ifndef PELKO_STRINGS_NUMBERS_H_
#define PELKO_STRINGS_NUMBERS_H_

// Conversions between numbers and text: hexadecimal, floating values,
// booleans, integers with a fallback, sizes with K/M/G/T suffixes and
// base-36. Conversions of 32-bit values read as a 32-bit `long` does
// (saturating at the 32-bit limits).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "absl/numeric/int128.h"

// The room the floating conversions write into.
inline constexpr std::size_t kFastToBufferSize = 32;

// Removes the leading "0" bytes of a text of two or more bytes; an all-zero
// text keeps one: "007" gives "7", "000" gives "0".
void StripLeadingZeros(std::string* text);

// 16 (32) lowercase hexadecimal digits, zero-padded; the high half first.
std::string Uint64ToHexString(std::uint64_t value);
std::string Uint128ToHexString(absl::uint128 value);

// True only for exactly 16 hexadecimal digits (no prefix).
bool ParseHex64Exact(std::string_view text, std::uint64_t* value);
// True for 1 to 32 hexadecimal digits and nothing else. `*value` is zeroed
// first.
bool ParseHex128(std::string_view text, absl::uint128* value);
// Whether every byte is a hexadecimal digit (true for an empty text).
bool IsHexDigits(std::string_view text);

// "%.15g" when that reads back as the same double, else "%.17g":
// 1.0 / 3 gives "0.33333333333333331".
std::string SimpleDtoa(double value);
// The shortest text that reads back as the same float: "3", "1.5", "0.1",
// "1e+08", "1.5e-05", "-0", "nan", "-inf". Values from 1e-4 up to 1e8 are
// written without an exponent.
std::string SimpleFtoa(float value);
// The same texts, NUL-terminated, in `buffer` (kFastToBufferSize bytes);
// returns `buffer`.
char* DoubleToTextBuffer(double value, char* buffer);
char* FloatToTextBuffer(float value, char* buffer);

// "true" or "false".
const char* BoolToText(bool value);

// Reads the run of letters and digits after leading whitespace: "1", "y",
// "yes", "true" are true and "0", "n", "no", "false" are false, ignoring
// case; anything else gives `default_value`.
bool ParseBoolOrDefault(std::string_view text, bool default_value);

// strtod's value, or `default_value` when it reads nothing or sets errno.
double ParseDoubleOrDefault(const char* text, double default_value);

// The value the C conversion reads from the start of `text` (bytes after
// the number are ignored), or `default_value` when it reads nothing. Base 0
// lets a "0x" or "0" prefix choose hexadecimal or octal. Values out of range
// give the nearest limit.
std::int32_t ParseInt32OrDefault(std::string_view text,
                                 std::int32_t default_value);
std::uint32_t ParseUint32OrDefault(std::string_view text,
                                   std::uint32_t default_value);
std::int32_t ParseDecimalInt32OrDefault(std::string_view text,
                                        std::int32_t default_value);
std::uint32_t ParseDecimalUint32OrDefault(std::string_view text,
                                          std::uint32_t default_value);
std::int64_t ParseInt64OrDefault(std::string_view text,
                                 std::int64_t default_value);
std::uint64_t ParseUint64OrDefault(std::string_view text,
                                   std::uint64_t default_value);
std::uint64_t ParseHexUint64OrDefault(std::string_view text,
                                      std::uint64_t default_value);
std::int64_t ParseDecimalInt64OrDefault(std::string_view text,
                                        std::int64_t default_value);
std::uint64_t ParseDecimalUint64OrDefault(std::string_view text,
                                          std::uint64_t default_value);

// True when the whole of `text` (surrounding whitespace aside, an optional
// "+") is a number in `base` (2 to 36, or 0 to let "0x" or "0" choose).
// On a bad digit `*value` holds what was read before it; on overflow all
// ones.
bool ParseUint64Base(std::string_view text, std::uint64_t* value, int base);

// A decimal number with an optional K, M, G or T suffix (any case, powers of
// 1024), wrapping at 64 bits: "10k" gives 10240. Any other suffix is fatal.
std::uint64_t ParseSizeWithMnemonic(const char* text);

// A size as a decimal with the largest suffix that keeps it at least 2 (T
// from 2^41, G from 2^31, M from 2^21, K from 2048), truncated: 2047 gives
// "2047", 2048 "2K", 2^40 "1024G", -4096 "-4K".
std::string FormatSizeWithMnemonic(std::int64_t value);

// Writes `value` in base 36 (digits 0-9a-z), NUL-terminated, to `buffer` of
// `buf_size` bytes; returns the digit count, or 0 when it does not fit. A
// zero size or a null buffer is fatal.
std::size_t Uint64ToBase36(std::uint64_t value, std::size_t buf_size,
                           char* buffer);

#endif  // PELKO_STRINGS_NUMBERS_H_
