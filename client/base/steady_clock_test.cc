/*
 * Tests the steady clock. It covers counter-to-nanosecond conversion, SteadyNow against the raw
 * performance counter, and saturating time-point arithmetic. It also checks exact differences
 * across the whole TimePoint range and that the wall-clock texts parse as Unix times.
 */
#include "client/base/steady_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "absl/strings/numbers.h"
#include "absl/time/clock.h"
#include "platform/win32/profileapi.h"

namespace pelko {
namespace {

TEST(CounterToNanosecondsTest, ConvertsAtAnyFrequency) {
  struct Case {
    std::int64_t count;
    std::int64_t frequency;
    TimePoint nanoseconds;
  };
  // The conversion splits the count into whole seconds and remainder. For {7, 3}, 7 / 3 = 2 gives
  // 2'000'000'000, and 7 % 3 = 1 gives 1'000'000'000 / 3 = 333'333'333. For -7, both parts
  // truncate toward zero, giving -2'333'333'333.
  const Case cases[] = {
      {123'456'789'012, 1'000'000'000, 123'456'789'012},
      {12'345'678, 10'000'000, 1'234'567'800},  // 10 MHz: 100 ns a count
      {7, 3, 2'333'333'333},                    // the remainder rounds down
      {-7, 3, -2'333'333'333},
      // Would overflow as count * 10^9 / frequency.
      {9'000'000'000'000'000, 10'000'000, 900'000'000'000'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::CounterToNanoseconds(c.count, c.frequency),
              c.nanoseconds)
        << c.count << " at " << c.frequency << " Hz";
  }
}

// Raw counts are compared with nanoseconds directly, so this holds only where the frequency is
// 10^9 and the conversion returns the count unchanged.
TEST(SteadyNowTest, ReadsThePerformanceCounter) {
  LARGE_INTEGER before;
  LARGE_INTEGER after;
  QueryPerformanceCounter(&before);
  const TimePoint now = SteadyNow();
  QueryPerformanceCounter(&after);
  EXPECT_LE(before.QuadPart, now);
  EXPECT_LE(now, after.QuadPart);
}

TEST(SteadyNowTest, NeverDecreasesOnOneThread) {
  TimePoint previous = SteadyNow();
  for (int i = 0; i < 10'000; ++i) {
    const TimePoint now = SteadyNow();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

TEST(TimePointArithmeticTest, SaturatesInsteadOfWrapping) {
  const absl::Duration kInfinite = absl::InfiniteDuration();
  struct Case {
    TimePoint point;
    absl::Duration duration;
    TimePoint plus;
    TimePoint minus;
  };
  // Each row gives plus and minus for one point and duration. For TimePointMin() plus
  // (TimePointMax() ns + 1 s), the exact sum is -1 + 1'000'000'000 = 999'999'999. For -5 and 1.75
  // ns, the duration truncates to 1 ns, giving -4 and -6.
  const Case cases[] = {
      {5, absl::Nanoseconds(3), 8, 2},
      {TimePointMax(), absl::Seconds(1), TimePointMax(),
       TimePointMax() - 1'000'000'000},
      {TimePointMin(), absl::Seconds(1), TimePointMin() + 1'000'000'000,
       TimePointMin()},
      {TimePointMax(), absl::Nanoseconds(-1), TimePointMax() - 1,
       TimePointMax()},
      {0, kInfinite, TimePointMax(), TimePointMin()},
      {TimePointMin(), kInfinite, TimePointMax(), TimePointMin()},
      {TimePointMax(), -kInfinite, TimePointMin(), TimePointMax()},
      // Beyond the time points' range, but finite.
      {-1, absl::Hours(24 * 365 * 1000), TimePointMax(), TimePointMin()},
      {TimePointMin(), absl::Nanoseconds(TimePointMax()) + absl::Seconds(1),
       999'999'999, TimePointMin()},
      // Fractions of a nanosecond are truncated toward zero first.
      {5, absl::Nanoseconds(3) / 4, 5, 5},
      {-5, absl::Nanoseconds(7) / 4, -4, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point << " and " << c.duration);
    EXPECT_EQ(TimePointPlus(c.point, c.duration), c.plus);
    EXPECT_EQ(TimePointMinus(c.point, c.duration), c.minus);
    TimePoint in_place = c.point;
    AddToTimePoint(&in_place, c.duration);
    EXPECT_EQ(in_place, c.plus);
  }
}

TEST(TimePointArithmeticTest, DiffIsExactOverTheWholeRange) {
  EXPECT_EQ(TimePointDiff(8, 5), absl::Nanoseconds(3));
  EXPECT_EQ(TimePointDiff(5, 8), absl::Nanoseconds(-3));
  const absl::Duration full_range =
      absl::Nanoseconds(TimePointMax()) * 2 + absl::Nanoseconds(1);
  EXPECT_EQ(TimePointDiff(TimePointMax(), TimePointMin()), full_range);
  EXPECT_EQ(TimePointDiff(TimePointMin(), TimePointMax()), -full_range);
}

// Parses a wall-clock text, failing the test on anything but digits after
// an optional "-".
std::int64_t ParseWallClockText(const std::string& text) {
  std::int64_t value = 0;
  EXPECT_FALSE(text.empty());
  // The character check is stricter than SimpleAtoi, and it rejects anything but digits and a
  // minus sign.
  EXPECT_EQ(text.find_first_not_of("-0123456789"), std::string::npos) << text;
  EXPECT_TRUE(absl::SimpleAtoi(text, &value)) << text;
  return value;
}

TEST(WallClockTextTest, GivesUnixMillisecondsAndMicroseconds) {
  const absl::Time before = absl::Now();
  const std::int64_t millis = ParseWallClockText(UnixMillisNowText());
  const std::int64_t micros = ParseWallClockText(UnixMicrosNowText());
  const absl::Time after = absl::Now();
  // Readings taken before and after bracket each text, at its own resolution.
  EXPECT_GE(millis, absl::ToUnixMillis(before));
  EXPECT_LE(millis, absl::ToUnixMillis(after));
  EXPECT_GE(micros, absl::ToUnixMicros(before));
  EXPECT_LE(micros, absl::ToUnixMicros(after));
}

}  // namespace
}  // namespace pelko
