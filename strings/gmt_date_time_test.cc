/*
 * Checks the line at known instants, at both ends of the year range and just outside them. It also
 * checks that 0 gives a well-formed line for the current time.
 */
#include "strings/gmt_date_time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FormatGmtDateTimeTest, WritesTheDateLine) {
  // 253402300799 is the last second of 9999, and the next second is already invalid.
  const std::pair<std::time_t, const char*> cases[] = {
      {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
      {1, "Thu, 01 Jan 1970 00:00:01 GMT"},
      {253402300799, "Fri, 31 Dec 9999 23:59:59 GMT"},
      // The C library here splits times before 1970 too.
      {-86400, "Wed, 31 Dec 1969 00:00:00 GMT"},
      {253402300800, "Invalid:253402300800"},
      {-62167219201, "Invalid:-62167219201"},  // the year -1
  };
  for (const auto& [time, text] : cases) {
    char buffer[kGmtDateTimeBufferSize];
    EXPECT_STREQ(FormatGmtDateTime(time, buffer), text) << time;
  }
}

TEST(FormatGmtDateTimeTest, ZeroMeansNow) {
  char buffer[kGmtDateTimeBufferSize];
  FormatGmtDateTime(0, buffer);
  // Only the length and suffix are checked, since the current time varies.
  EXPECT_EQ(std::strlen(buffer), 29u);
  EXPECT_STREQ(buffer + 25, " GMT");
}

}  // namespace
