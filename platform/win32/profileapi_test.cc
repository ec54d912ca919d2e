/*
 * Tests that the performance counter reads CLOCK_MONOTONIC in nanoseconds at a fixed 1 GHz
 * frequency and rejects null output pointers.
 */
#include "platform/win32/profileapi.h"

#include <gtest/gtest.h>
#include <time.h>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/winerror.h"

namespace {

LONGLONG MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are widened to 64 bits before scaling, then the nanoseconds are added, to give the
  // counter's units.
  return LONGLONG{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

TEST(PerformanceCounterTest, FrequencyIsOneGigahertz) {
  LARGE_INTEGER frequency;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
}

TEST(PerformanceCounterTest, CountsMonotonicNanoseconds) {
  const LONGLONG before = MonotonicNanoseconds();
  LARGE_INTEGER first;
  LARGE_INTEGER second;
  ASSERT_TRUE(QueryPerformanceCounter(&first));
  ASSERT_TRUE(QueryPerformanceCounter(&second));
  const LONGLONG after = MonotonicNanoseconds();
  // The readings can fall between the two direct clock readings, in order, only if they come from
  // the same clock in the same units.
  EXPECT_LE(before, first.QuadPart);
  EXPECT_LE(first.QuadPart, second.QuadPart);
  EXPECT_LE(second.QuadPart, after);
}

TEST(PerformanceCounterTest, NullArgumentFailsWithInvalidParameter) {
  // Clearing the last error first shows that the failing call itself set ERROR_INVALID_PARAMETER.
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
