/*
 * Tests Stopwatch mostly under a ScopedVirtualSteadyClock. That clock fixes SteadyNow at a value
 * the test sets or advances, so start readings and elapsed times are exact. The last test uses the
 * real clock.
 */
#include "client/base/stopwatch.h"

#include <gtest/gtest.h>

#include "client/base/scoped_virtual_steady_clock.h"

namespace pelko {
namespace {

TEST(StopwatchTest, MeasuresFromConstructionAndFromReset) {
  ScopedVirtualSteadyClock clock(5'000);
  Stopwatch stopwatch;
  EXPECT_EQ(stopwatch.start(), 5'000);
  EXPECT_EQ(stopwatch.Elapsed(), absl::ZeroDuration());

  clock.Advance(absl::Milliseconds(250));
  EXPECT_EQ(stopwatch.Elapsed(), absl::Milliseconds(250));

  // Advancing 1 ns first shows that Reset returns the fresh reading, not the old start.
  clock.Advance(absl::Nanoseconds(1));
  EXPECT_EQ(stopwatch.Reset(), clock.Now());
  EXPECT_EQ(stopwatch.Elapsed(), absl::ZeroDuration());
  clock.Advance(absl::Seconds(3));
  EXPECT_EQ(stopwatch.Elapsed(), absl::Seconds(3));
}

TEST(StopwatchTest, ElapsedIsExactAcrossTheWholeClockRange) {
  const absl::Duration full_range =
      absl::Nanoseconds(TimePointMax()) * 2 + absl::Nanoseconds(1);
  // From TimePointMin() to TimePointMax() is 2^64 - 1 ns, yet Elapsed stays exact in both
  // directions.
  ScopedVirtualSteadyClock clock(TimePointMin());
  Stopwatch from_min;
  clock.SetNow(TimePointMax());
  EXPECT_EQ(from_min.Elapsed(), full_range);

  Stopwatch from_max;
  clock.SetNow(TimePointMin());
  EXPECT_EQ(from_max.Elapsed(), -full_range);
}

// On the real clock, readings on one thread never decrease, so a read right after Reset is zero or
// more.
TEST(StopwatchTest, ResetAndReadAtOnceIsNeverNegative) {
  Stopwatch stopwatch;
  for (int i = 0; i < 1'000; ++i) {
    stopwatch.Reset();
    ASSERT_GE(stopwatch.Elapsed(), absl::ZeroDuration());
  }
}

}  // namespace
}  // namespace pelko
