#ifndef PELKO_BASE_STRINGPRINTF_H_
#define PELKO_BASE_STRINGPRINTF_H_

// printf-style formatting into growable strings, with the C library's
// formatter, and conversions of text to 32-bit integers that leave `errno`
// alone when they succeed.

#include <cstdarg>
#include <cstdint>
#include <string>

#include "absl/base/attributes.h"

// Appends the formatted text to `*dst`. A format the C library rejects
// leaves `*dst` unchanged.
void StringAppendV(std::string* dst, const char* format, va_list ap);
void StringAppendF(std::string* dst, const char* format, ...)
    ABSL_PRINTF_ATTRIBUTE(2, 3);

// The formatted text; empty when the format is rejected.
std::string StringPrintf(const char* format, ...) ABSL_PRINTF_ATTRIBUTE(1, 2);

// The value `strtol` (`strtoul`) of a 32-bit `long` reads from `s` in
// `base`, storing the end in `*end_ptr` when it is given. Values beyond the
// 32-bit range saturate with `errno` ERANGE; the unsigned form wraps a
// leading minus ("-1" gives 4294967295). On success `errno` keeps the value
// it had before the call.
std::int32_t StrToInt32(const char* s, char** end_ptr, int base);
std::uint32_t StrToUint32(const char* s, char** end_ptr, int base);

#endif  // PELKO_BASE_STRINGPRINTF_H_
