#ifndef PELKO_STRINGS_GMT_DATE_TIME_H_
#define PELKO_STRINGS_GMT_DATE_TIME_H_

// The date line of a time in GMT, as HTTP dates are written.

#include <cstddef>
#include <ctime>

// The room FormatGmtDateTime needs.
inline constexpr std::size_t kGmtDateTimeBufferSize = 30;

// Writes "Sun, 06 Nov 1994 08:49:37 GMT" (29 characters and a NUL) for
// `time` in seconds since 1970 (0 meaning now) into `buffer`, and returns
// it. A time the C library cannot split, or one outside the years 0 to 9999,
// gives "Invalid:" and the time in decimal.
char* FormatGmtDateTime(std::time_t time, char* buffer);

#endif  // PELKO_STRINGS_GMT_DATE_TIME_H_
