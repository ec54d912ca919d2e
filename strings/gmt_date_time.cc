/*
 * Formats a time_t as an HTTP-style GMT date line into a caller buffer of kGmtDateTimeBufferSize
 * bytes. It splits the time with gmtime_r and looks up day and month names by index.
 */
#include "strings/gmt_date_time.h"

#include <cstdio>

namespace {

const char* NameOr(const char* const* names, int count, int index) {
  // An index outside the table gives "Xxx", which keeps the line at its fixed width.
  return index >= 0 && index < count ? names[index] : "Xxx";
}

}  // namespace

char* FormatGmtDateTime(std::time_t time, char* buffer) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed",
                                          "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr",
                                        "May", "Jun", "Jul", "Aug",
                                        "Sep", "Oct", "Nov", "Dec"};
  if (time == 0) time = std::time(nullptr);
  std::tm parts;
  // The year is widened before 1900 is added, so a huge tm_year cannot overflow int. A failed
  // gmtime_r gives -1 and therefore the invalid form.
  const long long year = gmtime_r(&time, &parts) != nullptr
                             ? static_cast<long long>(parts.tm_year) + 1900
                             : -1;
  // Years 0 to 9999 print as exactly four digits, which keeps the line at 29 characters.
  if (year < 0 || year > 9999) {
    std::snprintf(buffer, kGmtDateTimeBufferSize, "Invalid:%lld",
                  static_cast<long long>(time));
    return buffer;
  }
  std::snprintf(buffer, kGmtDateTimeBufferSize,
                "%s, %02d %s %04lld %02d:%02d:%02d GMT",
                NameOr(kWeekdays, 7, parts.tm_wday), parts.tm_mday,
                NameOr(kMonths, 12, parts.tm_mon), year, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
  return buffer;
}
