/*
 * Checks the FILETIME conversions on fixed dates, on the truncation of partial ticks toward zero,
 * and on values at and beyond the 64-bit tick range. FromTicks and Ticks split and join the two
 * words the same way the code under test does.
 */
#include "client/base/file_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "absl/time/civil_time.h"

namespace pelko {
namespace {

// Goes through unsigned so a negative count keeps its bit pattern across the two words.
FILETIME FromTicks(std::int64_t ticks) {
  const auto bits = static_cast<std::uint64_t>(ticks);
  return {static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32)};
}

std::int64_t Ticks(const FILETIME& file_time) {
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(file_time.dwHighDateTime) << 32) |
      file_time.dwLowDateTime);
}

absl::Time Utc(int year, int month = 1, int day = 1) {
  return absl::FromCivil(absl::CivilSecond(year, month, day),
                         absl::UTCTimeZone());
}

TEST(FileTimeTest, ConstantsAreTheFixedDates) {
  EXPECT_EQ(kFileTimeEpoch, Utc(1601));
  EXPECT_EQ(kLowestStorableFileTime, Utc(1980));
  EXPECT_EQ(kHighestStorableFileTime, Utc(2108) - absl::Nanoseconds(100));
}

TEST(FileTimeTest, FileTimeToTimeCountsFrom1601) {
  EXPECT_EQ(FileTimeToTime(FromTicks(0)), Utc(1601));
  // 116'444'736'000'000'000 ticks is the span from 1601 to 1970, so it lands on the Unix epoch.
  EXPECT_EQ(FileTimeToTime(FromTicks(116'444'736'000'000'000)),
            absl::UnixEpoch());
  // A negative count: the remainder keeps its sign.
  EXPECT_EQ(FileTimeToDuration(FromTicks(-15'000'001)),
            -absl::Seconds(1) - absl::Nanoseconds(500'000'100));
}

TEST(FileTimeTest, DurationToFileTimeTruncatesAndRefusesWhatDoesNotFit) {
  // `out` starts at 7 so the refused calls below can be seen to leave it untouched.
  FILETIME out = FromTicks(7);
  EXPECT_TRUE(DurationToFileTime(absl::Nanoseconds(250), &out));
  EXPECT_EQ(Ticks(out), 2);
  EXPECT_TRUE(DurationToFileTime(-absl::Nanoseconds(250), &out));
  EXPECT_EQ(Ticks(out), -2);
  const absl::Duration most =
      absl::Nanoseconds(100) * std::numeric_limits<std::int64_t>::max();
  // 99 ns past the largest count is less than one more tick, so it truncates to that count; 100 ns
  // past no longer fits.
  EXPECT_TRUE(DurationToFileTime(most + absl::Nanoseconds(99), &out));
  EXPECT_EQ(Ticks(out), std::numeric_limits<std::int64_t>::max());

  out = FromTicks(7);
  for (absl::Duration duration :
       {absl::InfiniteDuration(), -absl::InfiniteDuration(),
        most + absl::Nanoseconds(100)}) {
    EXPECT_FALSE(DurationToFileTime(duration, &out)) << duration;
    EXPECT_EQ(Ticks(out), 7);
  }
}

TEST(FileTimeTest, ClampFileTimeKeepsTimesInTheStorableRange) {
  const struct {
    absl::Time time;
    std::int64_t ticks;
  } cases[] = {
      {Utc(1970), 119'600'064'000'000'000},
      {Utc(1980), 119'600'064'000'000'000},
      {Utc(2200), 159'992'927'999'999'999},
      {absl::InfiniteFuture(), 159'992'927'999'999'999},
      {absl::InfinitePast(), 119'600'064'000'000'000},
      // The half tick is dropped.
      {Utc(2000) + absl::Nanoseconds(150), 125'911'584'000'000'001},
  };
  // Times before 1980 and after the storable end, infinite ones included, land on the range ends.
  for (const auto& c : cases) {
    FILETIME out{};
    ClampFileTime(c.time, &out);
    EXPECT_EQ(Ticks(out), c.ticks) << c.time;
  }
}

}  // namespace
}  // namespace pelko
